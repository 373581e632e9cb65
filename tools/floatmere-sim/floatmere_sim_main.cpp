// floatmere-sim: plays scenario scripts on the simulated desktop.
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tools/floatmere-sim/scenario_runner.hpp"

using namespace floatmere::sim;

namespace {

constexpr const char* kUsage = "usage: floatmere-sim [--home DIR] [--format text|json] SCRIPT...\n";

std::filesystem::path temporaryHome() {
    std::random_device rd;
    for (;;) {
        auto p = std::filesystem::temp_directory_path() / ("floatmere-sim-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) return p;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string home;
    OutputFormat format = OutputFormat::text;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (arg == "--format" && i + 1 < argc) {
            const std::string f = argv[++i];
            if (f == "text")
                format = OutputFormat::text;
            else if (f == "json")
                format = OutputFormat::json;
            else {
                std::cerr << "floatmere-sim: unknown format \"" << f << "\"\n" << kUsage;
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            std::cerr << "floatmere-sim: unknown option \"" << arg << "\"\n" << kUsage;
            return 2;
        } else {
            scripts.push_back(arg);
        }
    }
    if (scripts.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    // Every script is read before anything runs: they play one after the
    // other on one desktop, and the application keeps running across them.
    std::vector<ScriptLine> lines;
    try {
        for (const auto& s : scripts) {
            auto more = readScript(s);
            lines.insert(lines.end(), more.begin(), more.end());
        }
    } catch (const ScriptError& e) {
        std::cerr << "floatmere-sim: " << e.what() << "\n";
        return 2;
    }

    const bool temporary = home.empty();
    std::error_code ec;
    const auto homePath = temporary ? temporaryHome() : std::filesystem::absolute(home);
    std::filesystem::create_directories(homePath, ec);
    if (ec) {
        std::cerr << "floatmere-sim: cannot create the home folder " << homePath << ": " << ec.message() << "\n";
        return 2;
    }

    int status = 0;
    {
        SimDesktop desktop(homePath.string());
        ScenarioRunner runner(desktop, format, std::cout, std::filesystem::current_path().string());
        try {
            runner.run(lines);
        } catch (const ExpectationFailed& e) {
            std::cout.flush();
            std::cerr << "floatmere-sim: expectation failed: " << e.what() << "\n";
            status = 1;
        } catch (const ScriptError& e) {
            std::cout.flush();
            std::cerr << "floatmere-sim: " << e.what() << "\n";
            status = 2;
        }
    }
    if (temporary) std::filesystem::remove_all(homePath, ec);
    return status;
}
