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

// A command-line error: the reason and the usage on standard error, status 2.
int refuse(const std::string& reason) {
    std::cerr << "floatmere-sim: " << reason << "\n" << kUsage << "(floatmere-sim --help lists the commands)\n";
    return 2;
}

std::string help() {
    std::string text = std::string(kUsage) +
                       "\n"
                       "Plays each SCRIPT (a file, or - for standard input) on one simulated desktop, one after\n"
                       "the other, in virtual time. Exit status: 0 when every expect held, 1 at the first that\n"
                       "did not, 2 for a script error (file, line and reason on standard error).\n"
                       "\n"
                       "  --home DIR          the simulated user's home folder, created when missing and kept\n"
                       "                      (without it, a temporary folder, removed at the end)\n"
                       "  --format text|json  text (the default): say lines, log lines, print drawn readably;\n"
                       "                      json: one JSON object per print, nothing else\n"
                       "\n"
                       "A script's commands, one a line (# starts a comment, \"quoted\" text, = JSON to the end):\n";
    for (const auto& form : ScenarioRunner::commandForms()) text += "  " + form + "\n";
    return text;
}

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
        if (arg == "--home") {
            if (i + 1 == argc) return refuse("--home needs a folder");
            home = argv[++i];
        } else if (arg == "--format") {
            if (i + 1 == argc) return refuse("--format needs text or json");
            const std::string f = argv[++i];
            if (f == "text")
                format = OutputFormat::text;
            else if (f == "json")
                format = OutputFormat::json;
            else
                return refuse("unknown format \"" + f + "\" (text or json)");
        } else if (arg == "--help" || arg == "-h") {
            std::cout << help();
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return refuse("unknown option \"" + arg + "\"");
        } else {
            scripts.push_back(arg);
        }
    }
    if (scripts.empty()) return refuse("no script to play");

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
