// Fuzzes floatmere-sim on scripts: any bytes, read as a script and played on
// a fresh simulated desktop. A script may end in an error or a failed
// expectation, but never in a crash, a sanitizer report, another exception
// or a hang.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.hpp"
#include "tools/floatmere-sim/scenario_runner.hpp"
#include "tools/floatmere-sim/scenario_script.hpp"

using namespace floatmere::sim;

namespace {

// Reads the script as readScript does; none when a line cannot be read.
bool readLines(const std::string& text, std::vector<ScriptLine>& lines) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        ScriptLine parsed;
        try {
            parsed = parseScriptLine(line);
        } catch (const ScriptError&) {
            return false;
        }
        if (parsed.words.empty()) continue;
        // A picture goes into the work folder, whatever file the script names.
        if (parsed.words[0] == "picture" && parsed.words.size() > 1) parsed.words.back() = "picture.svg";
        parsed.file = "fuzz.scenario";
        parsed.line = number;
        lines.push_back(std::move(parsed));
    }
    return true;
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<ScriptLine> lines;
    if (!readLines(std::string(reinterpret_cast<const char*>(data), size), lines)) return 0;

    const auto home = floatmere::fuzz::scratchFolder() / "home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    NullBuffer discard;
    std::ostream out(&discard);
    {
        SimDesktop desktop(home.string());
        // Both output formats, one for odd lengths, the other for even ones.
        ScenarioRunner runner(desktop, size % 2 ? OutputFormat::text : OutputFormat::json, out,
                              floatmere::fuzz::scratchFolder().string());
        try {
            runner.run(lines);
        } catch (const ScriptError&) {
        } catch (const ExpectationFailed&) {
        }
    }
    return 0;
}
