#include "tools/floatmere-sim/scenario_runner.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <regex>
#include <sstream>

#include "app/core/identity.hpp"
#include "app/core/log_format.hpp"
#include "app/shell/entry_point.hpp"
#include "tools/floatmere-sim/command_table.hpp"
#include "tools/floatmere-sim/desktop_picture.hpp"
#include "tools/floatmere-sim/settings_picture.hpp"

namespace floatmere::sim {

namespace {

// Limits on what one run can make: a script beyond them is an error, not a
// run that never ends or runs out of memory. An hour of waiting at a time
// plays each of the application's timers a few thousand times.
constexpr double kLongestWait = 3600;
constexpr std::size_t kMostDisplays = 32;
constexpr std::size_t kMostWindows = 10000;
// One drag command makes at most this many events (100 s at 1,000 Hz), and
// the agent takes at most 10 s per call.
constexpr double kMostDragEvents = 100000;
constexpr double kLongestLatency = 10000;

[[noreturn]] void fail(const std::string& reason) { throw ScriptError(reason); }

double number(const std::string& word) { return scriptNumber(word); }

bool onOff(const std::string& word, const char* yes, const char* no) {
    if (word == yes) return true;
    if (word == no) return false;
    fail(std::string("expected ") + yes + " or " + no + ", found \"" + word + "\"");
}

// An ISO 8601 date-time: 2025-03-14T09:26:53Z, with a fraction of a second
// or with an offset from UTC (+01:00) as well; 64 characters at most.
constexpr std::size_t kLongestDate = 64;

double parseIsoDate(const std::string& text) {
    static const std::regex form(
        R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2}(?:\.\d+)?)(Z|([+-])(\d{2}):(\d{2})))");
    std::smatch m;
    auto bad = [&]() -> double { fail("bad date \"" + text + "\" (expected e.g. 2025-03-14T09:26:53Z)"); };
    // The regular expression recurses for each character: a date is short.
    if (text.size() > kLongestDate || !std::regex_match(text, m, form)) return bad();
    const int y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]), h = std::stoi(m[4]), mi = std::stoi(m[5]);
    const double s = std::stod(m[6]);
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] + (mo == 2 && leap) || h > 23 || mi > 59 || s >= 61)
        return bad();
    double offset = 0;
    if (m[8].matched) {
        const int oh = std::stoi(m[9]), om = std::stoi(m[10]);
        if (oh > 23 || om > 59) return bad();
        offset = (m[8] == "-" ? -1 : 1) * (oh * 3600.0 + om * 60.0);
    }
    // Days from civil (proleptic Gregorian).
    const int yy = y - (mo <= 2);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(yy - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(mo + (mo > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const double days = era * 146097.0 + doe - 719468.0;
    return days * 86400 + h * 3600 + mi * 60 + s - offset;
}

// What moves the windows after a command: the user's mouse, a display
// change, or (after anything else the user or the system does) Floatmere's
// glide. Commands that only pass time or look change nothing.
std::optional<PathCauses::Cause> pathCause(const std::string& command) {
    if (command == "mouse") return PathCauses::Cause::drag;
    if (command == "screen" || command == "screens") return PathCauses::Cause::displays;
    for (const char* neutral : {"wait", "say", "print", "picture", "expect", "clock"})
        if (command == neutral) return std::nullopt;
    return PathCauses::Cause::glide;
}

// `pip` commands: the agent opens, closes, resizes and moves its windows.
[[noreturn]] void pipUsage(const std::string& command);

// The number of an open PiP window.
int existingWindow(SimDesktop& desktop, const std::string& word) {
    const int n = scriptWindowNumber(word);
    const auto* window = desktop.agent.window(n);
    if (!window) fail("there is no PiP window " + word);
    if (!window->open) fail("PiP window " + word + " is closed");
    return n;
}

void pipOpen(SimDesktop& desktop, const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() < 6) pipUsage(w[1]);
    if (!desktop.agent.running()) fail("the PiP agent is not running");
    if (desktop.agent.windows().size() >= kMostWindows)
        fail("a run can open at most " + std::to_string(kMostWindows) + " PiP windows");
    const Rect final(number(w[2]), number(w[3]), number(w[4]), number(w[5]));
    if (final.width() <= 0 || final.height() <= 0) fail("a window needs a positive size");
    std::optional<Rect> from;
    double over = 0.5;
    size_t i = 6;
    while (i < w.size()) {
        if (w[i] == "from" && i + 4 < w.size()) {
            from = Rect(number(w[i + 1]), number(w[i + 2]), number(w[i + 3]), number(w[i + 4]));
            if (from->width() <= 0 || from->height() <= 0) fail("a window's starting frame needs a positive size");
            i += 5;
        } else if (w[i] == "over" && i + 1 < w.size()) {
            over = number(w[i + 1]);
            if (over < 0) fail("cannot animate over a negative time");
            i += 2;
        } else {
            pipUsage(w[1]);
        }
    }
    desktop.agent.open(final, from, over);
}

void pipClose(SimDesktop& desktop, const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 3) pipUsage(w[1]);
    desktop.agent.close(existingWindow(desktop, w[2]));
}

void pipResize(SimDesktop& desktop, const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 5) pipUsage(w[1]);
    const int n = existingWindow(desktop, w[2]);
    const Size size{number(w[3]), number(w[4])};
    if (size.width <= 0 || size.height <= 0) fail("a window needs a positive size");
    desktop.agent.resize(n, size);
}

void pipMove(SimDesktop& desktop, const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 5) pipUsage(w[1]);
    desktop.agent.move(existingWindow(desktop, w[2]), Point{number(w[3]), number(w[4])});
}

struct PipCommand {
    const char* word;
    const char* form;  // what follows the word
    void (*run)(SimDesktop& desktop, const ScriptLine& line);
};

constexpr PipCommand kPipCommands[] = {
    {"open", "X Y W H [from X Y W H] [over S]", pipOpen},
    {"close", "N", pipClose},
    {"resize", "N W H", pipResize},
    {"move", "N X Y", pipMove},
};

void pipUsage(const std::string& command) {
    fail("usage: " + CommandTable::form(*CommandTable::find(kPipCommands, command), "pip"));
}

// `agent` commands: the agent process, and how it answers.
struct AgentCommand {
    const char* word;
    std::size_t arguments;
    const char* form;  // the arguments, or null for none
    void (*run)(SimDesktop& desktop, const ScriptLine& line);
};

constexpr AgentCommand kAgentCommands[] = {
    {"start", 0, nullptr, [](SimDesktop& desktop, const ScriptLine&) { desktop.startAgent(); }},
    {"quit", 0, nullptr,
     [](SimDesktop& desktop, const ScriptLine&) {
         if (!desktop.agent.running()) fail("the PiP agent is not running");
         desktop.quitAgent();
     }},
    {"windows-unreadable", 1, "true|false",
     [](SimDesktop& desktop, const ScriptLine& line) {
         desktop.agent.windowsUnreadable = onOff(line.words[2], "true", "false");
     }},
    {"sizes", 1, "fixed|free",
     [](SimDesktop& desktop, const ScriptLine& line) {
         desktop.agent.sizes = onOff(line.words[2], "fixed", "free") ? SimAgent::Sizes::fixed : SimAgent::Sizes::free;
     }},
    {"latency", 1, "MS",
     [](SimDesktop& desktop, const ScriptLine& line) {
         const double ms = number(line.words[2]);
         if (ms < 0 || ms > kLongestLatency)
             fail("the agent's latency is from 0 to " + std::to_string(static_cast<int>(kLongestLatency)) + " ms");
         desktop.agent.latency = ms / 1000;
     }},
};

constexpr CommandTable::Word<LoginItemStatus> kLoginItemStatuses[] = {
    {"enabled", LoginItemStatus::enabled},
    {"not-registered", LoginItemStatus::notRegistered},
    {"requires-approval", LoginItemStatus::requiresApproval},
    {"not-found", LoginItemStatus::notFound},
};

constexpr CommandTable::Word<SimSafariExtensions::Answer> kSafariAnswers[] = {
    {"on", SimSafariExtensions::Answer::on},
    {"off", SimSafariExtensions::Answer::off},
    {"unknown", SimSafariExtensions::Answer::unknown},
};

// `trust`: how the Accessibility permission stands.
enum class Trust { granted, missing, stale, withoutTap };

constexpr CommandTable::Word<Trust> kTrusts[] = {
    {"true", Trust::granted},
    {"false", Trust::missing},
    {"stale", Trust::stale},
    {"without-tap", Trust::withoutTap},
};

constexpr CommandTable::Word<EventType> kTapDisabledReasons[] = {
    {"timeout", EventType::tapDisabledByTimeout},
    {"user-input", EventType::tapDisabledByUserInput},
};

// `mouse` actions at one point.
struct MouseAction {
    const char* word;
    void (*run)(SimDesktop& desktop, Point at);
};

constexpr MouseAction kMouseActions[] = {
    {"down", [](SimDesktop& desktop, Point at) { desktop.events.inject(EventType::leftMouseDown, at); }},
    {"drag", [](SimDesktop& desktop, Point at) { desktop.events.inject(EventType::leftMouseDragged, at); }},
    {"up", [](SimDesktop& desktop, Point at) { desktop.events.inject(EventType::leftMouseUp, at); }},
    {"click",
     [](SimDesktop& desktop, Point at) {
         desktop.events.inject(EventType::leftMouseDown, at);
         desktop.clock.runDue();
         desktop.events.inject(EventType::leftMouseUp, at);
     }},
    {"move", [](SimDesktop& desktop, Point at) { desktop.events.move(at); }},
};

// `settings` commands: what the user does in the settings window. Each
// returns what went wrong, if anything.
struct SettingsCommand {
    const char* word;
    std::size_t arguments;
    const char* form;  // the arguments, or null for none
    std::optional<std::string> (*run)(SimUIWindow& window, const ScriptLine& line);
};

constexpr SettingsCommand kSettingsCommands[] = {
    {"switch", 2, "OPTION on|off",
     [](SimUIWindow& window, const ScriptLine& line) {
         return window.flipSwitch(line.words[2], onOff(line.words[3], "on", "off"));
     }},
    {"press", 1, "\"TITLE\"",
     [](SimUIWindow& window, const ScriptLine& line) { return window.pressButton(line.words[2]); }},
    {"close", 0, nullptr, [](SimUIWindow& window, const ScriptLine&) { return window.close(); }},
};

}  // namespace

ScenarioRunner::ScenarioRunner(SimDesktop& desktop, OutputFormat format, std::ostream& out, std::string baseFolder)
    : desktop_(desktop), format_(format), out_(out), baseFolder_(std::move(baseFolder)) {}

// The script's commands, in the order the scenario language lists them.
const std::vector<ScenarioRunner::Command>& ScenarioRunner::commands() {
    using CommandTable::forms;
    using CommandTable::words;
    static const std::vector<Command> table = {
        {.word = "clock",
         .arguments = 1,
         .forms = {"clock YYYY-MM-DDTHH:MM:SS[.F](Z|+HH:MM)"},
         .run = &ScenarioRunner::clock},
        {.word = "wait", .arguments = 1, .forms = {"wait SECONDS"}, .run = &ScenarioRunner::wait},
        {.word = "say", .arguments = 1, .forms = {"say \"TEXT\""}, .run = &ScenarioRunner::say},
        {.word = "launch", .arguments = 0, .forms = {"launch"}, .run = &ScenarioRunner::launch},
        {.word = "quit", .arguments = 0, .forms = {"quit"}, .run = &ScenarioRunner::quit},
        {.word = "screen", .forms = {"screen X Y W H visible X Y W H"}, .run = &ScenarioRunner::screen},
        {.word = "screens", .forms = {"screens none"}, .run = &ScenarioRunner::screens},
        {.word = "pref", .forms = {"pref KEY = JSON", "pref KEY delete"}, .json = true, .run = &ScenarioRunner::pref},
        {.word = "group-pref",
         .forms = {"group-pref KEY = JSON", "group-pref KEY delete"},
         .json = true,
         .run = &ScenarioRunner::pref},
        {.word = "trust", .arguments = 1, .forms = {"trust " + words(kTrusts, "|")}, .run = &ScenarioRunner::trust},
        {.word = "agent", .forms = forms(kAgentCommands, "agent"), .run = &ScenarioRunner::agent},
        {.word = "login-item",
         .forms = {"login-item " + words(kLoginItemStatuses, "|"), "login-item refuse true|false"},
         .run = &ScenarioRunner::loginItem},
        {.word = "safari-extension",
         .arguments = 1,
         .forms = {"safari-extension " + words(kSafariAnswers, "|")},
         .run = &ScenarioRunner::safariExtension},
        {.word = "pip", .forms = forms(kPipCommands, "pip"), .run = &ScenarioRunner::pip},
        {.word = "mouse",
         .forms = {"mouse " + words(kMouseActions, "|") + " X Y", "mouse drag X Y over S [at HZ]"},
         .run = &ScenarioRunner::mouse},
        {.word = "events", .forms = {"events window-numbers on|off"}, .run = &ScenarioRunner::events},
        {.word = "tap-disabled",
         .arguments = 1,
         .forms = {"tap-disabled " + words(kTapDisabledReasons, "|")},
         .run = &ScenarioRunner::tapDisabled},
        {.word = "reopen", .arguments = 0, .forms = {"reopen"}, .run = &ScenarioRunner::reopen},
        {.word = "activate", .arguments = 0, .forms = {"activate"}, .run = &ScenarioRunner::activate},
        {.word = "deactivate", .arguments = 0, .forms = {"deactivate"}, .run = &ScenarioRunner::activate},
        {.word = "menu", .forms = {"menu choose \"TITLE\""}, .run = &ScenarioRunner::menu},
        {.word = "settings", .forms = forms(kSettingsCommands, "settings"), .run = &ScenarioRunner::settings},
        {.word = "print",
         .arguments = 1,
         .forms = {"print " + words(printTargets(), "|")},
         .run = &ScenarioRunner::print},
        {.word = "picture",
         .forms = {"picture FILE.svg [\"CAPTION\"]", "picture settings FILE.svg"},
         .run = &ScenarioRunner::picture},
        {.word = "expect",
         .forms = CommandTable::allForms(expectations()),
         .json = true,
         .run = &ScenarioRunner::expect},
    };
    return table;
}

void ScenarioRunner::usage(const std::string& command) {
    fail("usage: " + CommandTable::usageLine(CommandTable::find(commands(), command)->forms));
}

std::vector<std::string> ScenarioRunner::commandForms() { return CommandTable::allForms(commands()); }

void ScenarioRunner::unexpectedJson(const std::string& command) {
    fail("unexpected = and JSON value after \"" + command + "\"");
}

SimPreferencesDomain& ScenarioRunner::preferencesFor(const std::string& command) const {
    return command == "pref" ? desktop_.preferences.standardDomain() : desktop_.preferences.groupDomain();
}

SimUIWindow* ScenarioRunner::settingsWindow() const {
    return appRunning_ ? desktop_.application.window(Identity::kSettingsWindowTitle) : nullptr;
}

void ScenarioRunner::requireRunning() const {
    if (!appRunning_) fail("the application is not running");
}

std::string ScenarioRunner::path(const std::string& file) const {
    const std::filesystem::path p(file);
    return p.is_absolute() ? file : (std::filesystem::path(baseFolder_) / p).string();
}

void ScenarioRunner::run(const std::vector<ScriptLine>& lines) {
    lines_ = &lines;
    next_ = 0;
    while (next_ < lines.size()) step();
    lines_ = nullptr;
}

void ScenarioRunner::step() {
    const ScriptLine& line = (*lines_)[next_++];
    if (const auto cause = pathCause(line.words[0])) paths_.begin(*cause, desktop_.agent);
    try {
        execute(line);
        ++executed_;
    } catch (ScriptError& e) {
        // Commands run inside the application's main loop, under `launch`:
        // the innermost line is the one to name.
        if (e.located) throw;
        ScriptError located(line.file + ":" + std::to_string(line.line) + ": " + e.what());
        located.located = true;
        throw located;
    } catch (ExpectationFailed& e) {
        if (e.located) throw;
        ExpectationFailed located(line.file + ":" + std::to_string(line.line) + ": " + e.what());
        located.located = true;
        throw located;
    }
    settle();
    paths_.end(desktop_.agent, desktop_.screens.list());
}

void ScenarioRunner::settle() {
    desktop_.clock.runDue();
    if (format_ != OutputFormat::text) return;
    // Log lines as the application writes them.
    const std::string file = desktop_.home + Identity::kLogFile;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size < logEchoed_) {
        logEchoed_ = ec ? 0 : size;
        if (ec) return;
    }
    if (size == logEchoed_) return;
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(logEchoed_));
    std::string line;
    while (std::getline(in, line)) out_ << "  | " << line << "\n";
    logEchoed_ = size;
}

void ScenarioRunner::execute(const ScriptLine& line) {
    const std::string& word = line.words[0];
    const Command* command = CommandTable::find(commands(), word);
    if (line.json && !(command && command->json)) unexpectedJson(word);
    if (!command) fail("unknown command \"" + word + "\" (floatmere-sim --help lists the commands)");
    if (const auto n = command->arguments; n && line.words.size() != *n + 1)
        fail("\"" + word + "\" takes " + std::to_string(*n) + " argument" + (*n == 1 ? "" : "s"));
    (this->*command->run)(line);
}

void ScenarioRunner::runApplication() {
    appRunning_ = true;
    // A fresh process: paths are drawn from launch on.
    desktop_.agent.restartPaths();
    paths_.restart();
    // Whatever ends the run (the last line, a failed expectation, a script
    // error) ends the application one way: its main loop runs out of input
    // and the process ends as at the end of the script; only then does the
    // failure go on to the runner's caller.
    std::exception_ptr failure;
    desktop_.application.setEventLoop([this, &failure] {
        if (!lines_ || next_ >= lines_->size()) return false;
        // What the launch (or the last step's aftermath) wrote shows before
        // the next command's own output.
        settle();
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
        return true;
    });
    runFloatmere(desktop_.platform());
    desktop_.application.setEventLoop(nullptr);
    desktop_.applicationEnded();
    appRunning_ = false;
    if (failure) std::rethrow_exception(failure);
}

void ScenarioRunner::clock(const ScriptLine& line) {
    if (executed_ != 0) fail("clock may only come first");
    desktop_.clock.setNow(parseIsoDate(line.words[1]));
}

void ScenarioRunner::wait(const ScriptLine& line) {
    const double seconds = number(line.words[1]);
    if (seconds < 0) fail("cannot wait a negative time");
    if (seconds > kLongestWait)
        fail("cannot wait longer than " + std::to_string(static_cast<int>(kLongestWait)) + " s at a time");
    desktop_.clock.advance(seconds);
}

void ScenarioRunner::say(const ScriptLine& line) {
    if (format_ == OutputFormat::text) out_ << line.words[1] << "\n";
}

void ScenarioRunner::launch(const ScriptLine&) {
    if (appRunning_) fail("the application is running already");
    runApplication();
}

void ScenarioRunner::quit(const ScriptLine&) {
    requireRunning();
    desktop_.application.terminate();
}

void ScenarioRunner::screen(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 10 || w[5] != "visible") usage(w[0]);
    const Screen s{Rect(number(w[1]), number(w[2]), number(w[3]), number(w[4])),
                   Rect(number(w[6]), number(w[7]), number(w[8]), number(w[9]))};
    if (s.frame.width() <= 0 || s.frame.height() <= 0) fail("a display needs a positive size");
    if (s.visibleFrame.width() < 0 || s.visibleFrame.height() < 0)
        fail("a display's visible frame cannot have a negative size");
    if (screenCommandSeen_ && desktop_.screens.list().size() >= kMostDisplays)
        fail("a run can have at most " + std::to_string(kMostDisplays) + " displays");
    if (!screenCommandSeen_) {
        desktop_.screens.set({s});
        screenCommandSeen_ = true;
    } else {
        desktop_.screens.add(s);
    }
}

void ScenarioRunner::screens(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 2 || w[1] != "none") usage(w[0]);
    desktop_.screens.set({});
    screenCommandSeen_ = true;
}

void ScenarioRunner::pref(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() < 2) usage(w[0]);
    PreferencesDomain& domain = preferencesFor(w[0]);
    if (w.size() == 3 && w[2] == "delete" && !line.json) {
        domain.removeObject(w[1]);
    } else if (w.size() == 2 && line.json) {
        domain.setObject(w[1], scriptValue(line));
    } else {
        usage(w[0]);
    }
}

void ScenarioRunner::trust(const ScriptLine& line) {
    const Trust trust = CommandTable::choose(kTrusts, line.words[1]).value;
    desktop_.accessibility.trusted = trust == Trust::granted || trust == Trust::withoutTap;
    desktop_.accessibility.staleEntry = trust == Trust::stale;
    desktop_.events.tapsRefused = trust == Trust::withoutTap;
}

void ScenarioRunner::agent(const ScriptLine& line) {
    const auto& w = line.words;
    const AgentCommand* command = w.size() > 1 ? CommandTable::find(kAgentCommands, w[1]) : nullptr;
    if (!command || w.size() != command->arguments + 2) usage(w[0]);
    command->run(desktop_, line);
}

void ScenarioRunner::loginItem(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() == 3 && w[1] == "refuse") {
        desktop_.loginItem.refuse = onOff(w[2], "true", "false");
    } else if (w.size() == 2) {
        const auto* status = CommandTable::find(kLoginItemStatuses, w[1]);
        if (!status)
            fail("unknown login-item status \"" + w[1] + "\" (" + CommandTable::choices(kLoginItemStatuses) + ")");
        desktop_.loginItem.setStatus(status->value);
    } else {
        usage(w[0]);
    }
}

void ScenarioRunner::safariExtension(const ScriptLine& line) {
    desktop_.safariExtensions.answer = CommandTable::choose(kSafariAnswers, line.words[1]).value;
}

void ScenarioRunner::pip(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() < 2) usage(w[0]);
    const PipCommand* command = CommandTable::find(kPipCommands, w[1]);
    if (!command) fail("unknown pip command \"" + w[1] + "\" (" + CommandTable::choices(kPipCommands) + ")");
    command->run(desktop_, line);
}

void ScenarioRunner::mouse(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() > 4 && w[1] == "drag") return dragOver(line);
    if (w.size() != 4) usage(w[0]);
    const Point at{number(w[2]), number(w[3])};
    const MouseAction* action = CommandTable::find(kMouseActions, w[1]);
    if (!action) fail("unknown mouse action \"" + w[1] + "\" (" + CommandTable::choices(kMouseActions) + ")");
    action->run(desktop_, at);
}

// A straight drag from the pointer to X Y, one event every 1/HZ s over S
// seconds of clock time, the last at X Y. Each event enters the stream at
// its own time, after whatever fell due before it; one that comes while the
// main thread is busy waits for it.
void ScenarioRunner::dragOver(const ScriptLine& line) {
    const auto& w = line.words;
    if (!(w.size() == 6 || (w.size() == 8 && w[6] == "at")) || w[4] != "over")
        fail("usage: mouse drag X Y over S [at HZ]");
    const Point to{number(w[2]), number(w[3])};
    const double seconds = number(w[5]);
    const double hz = w.size() == 8 ? number(w[7]) : 120;
    if (seconds < 0) fail("cannot drag over a negative time");
    if (seconds > kLongestWait)
        fail("cannot drag longer than " + std::to_string(static_cast<int>(kLongestWait)) + " s at a time");
    if (!(hz > 0)) fail("a drag needs a positive rate");
    if (seconds * hz > kMostDragEvents)
        fail("a drag makes at most " + std::to_string(static_cast<int>(kMostDragEvents)) + " events");
    // Events at 1/HZ, 2/HZ, ... and the last one at S.
    const auto count = std::max<long>(1, static_cast<long>(std::ceil(seconds * hz - 1e-9)));
    const Point from = desktop_.events.pointer();
    const double start = desktop_.clock.now();
    for (long i = 1; i <= count; ++i) {
        const double offset = i == count ? seconds : static_cast<double>(i) / hz;
        const double share = seconds > 0 ? offset / seconds : 1;
        const Point at{from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
        const double due = start + offset;
        desktop_.clock.advanceTo(due);
        desktop_.events.inject(EventType::leftMouseDragged, i == count ? to : at, due);
    }
    desktop_.clock.advanceTo(start + seconds);
}

void ScenarioRunner::events(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 3 || w[1] != "window-numbers") usage(w[0]);
    desktop_.events.windowNumbers = onOff(w[2], "on", "off");
}

void ScenarioRunner::tapDisabled(const ScriptLine& line) {
    desktop_.events.disableTaps(CommandTable::choose(kTapDisabledReasons, line.words[1]).value);
}

void ScenarioRunner::reopen(const ScriptLine&) {
    requireRunning();
    desktop_.application.reopen();
}

void ScenarioRunner::activate(const ScriptLine& line) {
    requireRunning();
    desktop_.application.setActive(line.words[0] == "activate");
}

void ScenarioRunner::menu(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() != 3 || w[1] != "choose") usage(w[0]);
    requireRunning();
    if (const auto error = desktop_.application.chooseMenuItem(w[2])) fail(*error);
}

void ScenarioRunner::settings(const ScriptLine& line) {
    const auto& w = line.words;
    requireRunning();
    SimUIWindow* window = settingsWindow();
    if (!window || !window->isVisible()) fail("the settings window is not open");
    const SettingsCommand* command = w.size() > 1 ? CommandTable::find(kSettingsCommands, w[1]) : nullptr;
    if (!command || w.size() != command->arguments + 2) usage(w[0]);
    if (const auto error = command->run(*window, line)) fail(*error);
}

void ScenarioRunner::picture(const ScriptLine& line) {
    const auto& w = line.words;
    std::string file;
    std::string svg;
    const std::string at = LogFormat::isoDate(desktop_.clock.now());
    if ((w.size() == 2 || (w.size() == 3 && line.quoted[2])) && w[1] != "settings") {
        file = w[1];
        svg = desktopPictureSvg(desktop_.screens.list(), desktop_.agent, paths_.segments(),
                                w.size() == 3 ? w[2] : "The simulated desktop", at);
    } else if (w.size() == 3 && w[1] == "settings") {
        file = w[2];
        const auto* window = settingsWindow();
        if (!window) fail("there is no settings window to draw");
        svg = settingsPictureSvg(*window);
    } else {
        usage(w[0]);
    }
    const std::string target = path(file);
    std::error_code ec;
    const auto parent = std::filesystem::path(target).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream outFile(target, std::ios::binary | std::ios::trunc);
    if (!outFile) fail("cannot write the picture to " + target);
    outFile << svg;
    if (format_ == OutputFormat::text) out_ << "(picture written to " << file << ")\n";
}

}  // namespace floatmere::sim
