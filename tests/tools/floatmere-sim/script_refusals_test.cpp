// Scripts that floatmere-sim refuses, each played by the built program: the
// run ends with the row's exit status and one line on standard error naming
// the script, the refused line's number and the reason. The multi-step
// refusals and failed expectations are scenarios in tests/scenarios/. The
// command line itself, and --help, are checked the same way.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_home.hpp"

extern char** environ;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Runs floatmere-sim with the arguments, its output kept in work.
Outcome run(const std::vector<std::string>& arguments, const std::filesystem::path& work) {
    const std::string sim = FLOATMERE_SIM;
    const std::string out = (work / "stdout").string();
    const std::string err = (work / "stderr").string();
    std::vector<char*> argv{const_cast<char*>(sim.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, sim.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << sim << ": error " << spawned;
        return outcome;
    }
    int wait = 0;
    if (waitpid(pid, &wait, 0) != pid) {
        ADD_FAILURE() << "lost " << sim;
        return outcome;
    }
    outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    outcome.out = readFile(out);
    outcome.err = readFile(err);
    return outcome;
}

// Plays the script with floatmere-sim on a home folder of its own in work.
Outcome play(const std::filesystem::path& script, const std::filesystem::path& work) {
    return run({"--home", (work / "home").string(), script.string()}, work);
}

// A JSON array nested depth levels deep.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ScriptRefusals, EachScriptEndsWithItsStatusAndReason) {
    const struct {
        const char* name;
        std::string script;
        int status;
        // What standard error says after "NAME.scenario:", a regular expression.
        const char* err;
    } rows[] = {
        // 2025 has no 29 February.
        {"bad_date", "clock 2025-02-29T10:00:00Z", 2, R"(1: bad date "2025-02-29T10:00:00Z")"},
        // A date is 64 characters at most: longer ones are refused before they are parsed.
        {"date_too_long", "clock 2025-03-14T09:26:53.111111111111111111111111111111111111111111111111111111111111Z", 2,
         "1: bad date"},
        {"clock_not_first", "say \"too late\"\nclock 2025-03-14T09:26:53Z", 2, "2: clock may only come first"},
        {"bad_number", "pip open 10 10 12px 100", 2, R"(1: bad number "12px")"},
        // Numbers are decimal, in expectations too: read as hexadecimal, this one would hold.
        {"hex_number", "pip open 16 10 320 180\nexpect window 1 at 0x10 10", 2, R"(2: bad number "0x10")"},
        {"unknown_command", "launch\nfly away", 2, R"(2: unknown command "fly")"},
        {"stray_json", "pref didShowWelcome = true\nexpect log lacks \"launched\" = true", 2,
         R"(2: unexpected = and JSON value after "expect")"},
        {"launch_twice", "launch\nlaunch", 2, "2: the application is running already"},
        {"missing_menu_item", "launch\nwait 0.1\nmenu choose \"Preferences\u2026\"", 2,
         "3: the menu has no item \"Preferences\u2026\""},
        // One wait is at most an hour: longer ones are refused, not played for ever.
        {"wait_too_long", "wait 3600\nwait 1e17\nlaunch", 2, "2: cannot wait longer than 3600 s at a time"},
        {"wait_huge_before_print", "wait 1e308\nprint app", 2, "1: cannot wait longer than 3600 s at a time"},
        // A slow agent, and a fast mouse, within stated limits.
        {"agent_latency_negative", "agent latency 5\nagent latency -1", 2,
         "2: the agent's latency is from 0 to 10000 ms"},
        {"drag_without_rate", "mouse drag 10 10 over 1 at 0", 2, "1: a drag needs a positive rate"},
        {"drag_too_many_events", "mouse drag 10 10 over 0.5 at 1000\nmouse drag 20 20 over 101 at 1000", 2,
         "2: a drag makes at most 100000 events"},
        {"window_numbers_maybe", "events window-numbers maybe", 2, R"(1: expected on or off, found "maybe")"},
        {"screen_negative_visible", "screen 0 0 1440 900 visible 0 0 -1440 -900", 2,
         "1: a display's visible frame cannot have a negative size"},
        {"pip_open_negative_from",
         "trust true\nlaunch\npip open 37 -436.028 322.201 393 from 1e-308 2147483648 -1e300 -552 over 1e308", 2,
         "3: a window's starting frame needs a positive size"},
        // JSON text must be UTF-8.
        {"json_bad_utf8", "pref name = \"caf\xe9\"", 2, "1: bad JSON value: .*UTF-8"},
        // A number no double holds is a script error, not a crash.
        {"json_number_overflow", "pref freeDragging = 1e400", 2, "1: bad JSON value: .*number overflow"},
        // A property list's integers are signed 64-bit.
        {"json_integer_too_large", "pref count = 18446744073709551615", 2, "1: JSON value has no property-list form"},
        {"json_null", "pref lastCenter = [1.0, null]", 2, "1: JSON value has no property-list form: null"},
        // The parser's reason and where, without its own bookkeeping.
        {"json_syntax", "pref lastCenter = [1,", 2,
         R"(1: bad JSON value: unexpected end of input; expected '\[', '\{', or a literal at character 4\n$)"},
        // A word that is not one of the choices lists them.
        {"unknown_pip_command", "pip fly 1", 2, R"(1: unknown pip command "fly" \(open, close, resize or move\)\n$)"},
        {"missing_switch", "launch\nwait 0.5\nsettings switch dockIcon on", 2,
         R"(3: no switch for dockIcon \(freeDragging, rememberPosition, rememberSize, softOpening, )"
         R"(showMenuBarIcon or openAtLogin\)\n$)"},
        // 256 levels of nesting are read, 257 are refused.
        {"json_too_deep", "pref deep = " + nested(256) + "\npref deeper = " + nested(257), 2,
         "2: JSON value has no property-list form: nested too deeply"},
    };
    const std::filesystem::path seeds = std::filesystem::path(FLOATMERE_SOURCE_DIR) / "fuzz/corpus/scenario";
    floatmere::test::TempHome work;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = row.script + "\n";
        const auto folder = work.dir() / row.name;
        std::filesystem::create_directories(folder);
        const auto script = folder / (std::string(row.name) + ".scenario");
        std::ofstream(script, std::ios::binary) << text;

        const Outcome outcome = play(script, folder);

        EXPECT_EQ(outcome.status, row.status);
        EXPECT_TRUE(std::regex_search(
            outcome.err, std::regex(std::string("^floatmere-sim: [^\n]*/") + row.name + "\\.scenario:" + row.err)))
            << outcome.err;
        // One line and nothing else: no sanitizer's report either.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        // The fuzzer starts from every refusal too.
        EXPECT_EQ(readFile(seeds / ("refused_" + std::string(row.name) + ".scenario")), text)
            << "fuzz/corpus/scenario/refused_" << row.name << ".scenario differs from the row's script";
    }
}

// What goes wrong before any script runs: the reason, on standard error.
TEST(ScriptRefusals, CommandLinesEndWithStatusTwoAndTheReason) {
    floatmere::test::TempHome work;
    const std::string missing = (work.dir() / "missing.scenario").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* err;  // the first line of standard error
    } rows[] = {
        // A folder opens as a file that reads as nothing: it would play as an empty script.
        {"folder", {work.dir().string()}, ": a folder, not a script$"},
        {"missing file", {missing}, "missing.scenario: cannot read the script: No such file or directory$"},
        {"home without a folder", {"--home"}, "^floatmere-sim: --home needs a folder$"},
        {"format without a word", {missing, "--format"}, "^floatmere-sim: --format needs text or json$"},
        {"no script", {}, "^floatmere-sim: no script to play$"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run(row.arguments, work.dir());
        EXPECT_EQ(outcome.status, 2);
        const std::string first = outcome.err.substr(0, outcome.err.find('\n'));
        EXPECT_TRUE(std::regex_search(first, std::regex(row.err))) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(ScriptRefusals, FailedExpectationSaysWhatItExpectedAndWhatItFound) {
    floatmere::test::TempHome work;
    const auto script = work.dir() / "pref.scenario";
    std::ofstream(script) << "pref lastCenter = [1, 2]\nexpect pref lastCenter = [1, 3]\n";
    const Outcome outcome = play(script, work.dir());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(
        outcome.err.ends_with("pref.scenario:2: expected pref lastCenter = [1, 3], found pref lastCenter = [1,2]\n"))
        << outcome.err;
}

// --help lists every form of every command: each line of the seed that uses
// them all begins as a listed form does, and so does each form named here.
TEST(ScriptRefusals, HelpListsEveryCommandForm) {
    floatmere::test::TempHome work;
    const Outcome outcome = run({"--help"}, work.dir());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    std::vector<std::string> forms;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  ") && line[2] != ' ' && line[2] != '-') forms.push_back(line.substr(2));
    auto listed = [&](const std::string& start) {
        return std::ranges::any_of(forms, [&](const std::string& f) { return f.starts_with(start); });
    };
    // A form takes a line when its command is the line's and its second word
    // is the line's, lists it among choices (on|off) or stands for a value.
    auto takes = [](const std::string& form, const std::string& command, const std::string& sub) {
        std::istringstream words(form);
        std::string first, second;
        words >> first >> second;
        if (first != command) return false;
        if (second.empty() || sub.empty()) return second == sub;
        if (std::isupper(static_cast<unsigned char>(second[0])) || second[0] == '"') return true;
        std::istringstream choices(second);
        for (std::string choice; std::getline(choices, choice, '|');)
            if (choice == sub) return true;
        return false;
    };
    std::ifstream seed(std::filesystem::path(FLOATMERE_SOURCE_DIR) / "fuzz/corpus/scenario/every_command.scenario");
    int commands = 0;
    for (std::string line; std::getline(seed, line);) {
        std::istringstream words(line);
        std::string command, sub;
        words >> command >> sub;
        EXPECT_TRUE(std::ranges::any_of(forms, [&](const std::string& f) { return takes(f, command, sub); })) << line;
        ++commands;
    }
    EXPECT_GT(commands, 60);
    for (const char* form : {"clock YYYY-MM-DDTHH:MM:SS", "pip open X Y W H [from X Y W H] [over S]",
                             "pip resize N W H", "mouse drag X Y over S [at HZ]", "agent latency MS",
                             "trust true|false|stale|without-tap", "settings press \"TITLE\"", "print log|windows|",
                             "picture settings FILE.svg", "expect window N frame X Y W H", "expect agent clicks N"})
        EXPECT_TRUE(listed(form)) << form;
}

}  // namespace
