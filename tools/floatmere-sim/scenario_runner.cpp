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
#include "lib/plist_json.hpp"
#include "tools/floatmere-sim/desktop_picture.hpp"
#include "tools/floatmere-sim/settings_picture.hpp"

namespace floatmere::sim {

namespace {

// Print objects keep their keys in the order they are listed.
using json = nlohmann::ordered_json;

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

void arity(const ScriptLine& line, size_t n) {
    if (line.words.size() != n)
        fail("\"" + line.words[0] + "\" takes " + std::to_string(n - 1) + " argument" + (n == 2 ? "" : "s"));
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

std::string jsonText(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

ScenarioRunner::ScenarioRunner(SimDesktop& desktop, OutputFormat format, std::ostream& out, std::string baseFolder)
    : desktop_(desktop), format_(format), out_(out), baseFolder_(std::move(baseFolder)) {}

SimPreferencesDomain& ScenarioRunner::preferencesFor(const std::string& command) const {
    return command == "pref" ? desktop_.preferences.standardDomain() : desktop_.preferences.groupDomain();
}

SimUIWindow* ScenarioRunner::settingsWindow() const {
    return appRunning_ ? desktop_.application.window(Identity::kSettingsWindowTitle) : nullptr;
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
    const std::string& c = line.words[0];
    const bool takesJson =
        c == "pref" || c == "group-pref" ||
        (c == "expect" && line.words.size() > 1 && (line.words[1] == "pref" || line.words[1] == "group-pref"));
    if (line.json && !takesJson) fail("unexpected = and JSON value after \"" + c + "\"");
    if (c == "clock") {
        arity(line, 2);
        if (executed_ != 0) fail("clock may only come first");
        desktop_.clock.setNow(parseIsoDate(line.words[1]));
    } else if (c == "wait") {
        arity(line, 2);
        const double seconds = number(line.words[1]);
        if (seconds < 0) fail("cannot wait a negative time");
        if (seconds > kLongestWait)
            fail("cannot wait longer than " + std::to_string(static_cast<int>(kLongestWait)) + " s at a time");
        desktop_.clock.advance(seconds);
    } else if (c == "say") {
        arity(line, 2);
        if (format_ == OutputFormat::text) out_ << line.words[1] << "\n";
    } else if (c == "launch") {
        arity(line, 1);
        if (appRunning_) fail("the application is running already");
        launch();
    } else if (c == "quit") {
        arity(line, 1);
        if (!appRunning_) fail("the application is not running");
        desktop_.application.terminate();
    } else if (c == "screen" || c == "screens" || c == "pref" || c == "group-pref" || c == "trust" || c == "agent" ||
               c == "login-item" || c == "safari-extension") {
        world(line);
    } else if (c == "pip") {
        pip(line);
    } else if (c == "mouse" || c == "tap-disabled" || c == "events") {
        mouse(line);
    } else if (c == "menu" || c == "settings" || c == "reopen" || c == "activate" || c == "deactivate") {
        ui(line);
    } else if (c == "print") {
        print(line);
    } else if (c == "picture") {
        picture(line);
    } else if (c == "expect") {
        expect(line);
    } else {
        fail("unknown command \"" + c + "\"");
    }
}

void ScenarioRunner::launch() {
    appRunning_ = true;
    // A fresh process: paths are drawn from launch on.
    desktop_.agent.restartPaths();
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

void ScenarioRunner::world(const ScriptLine& line) {
    const auto& w = line.words;
    const std::string& c = w[0];
    if (c == "screen") {
        if (w.size() != 10 || w[5] != "visible") fail("usage: screen X Y W H visible X Y W H");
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
    } else if (c == "screens") {
        if (w.size() != 2 || w[1] != "none") fail("usage: screens none");
        desktop_.screens.set({});
        screenCommandSeen_ = true;
    } else if (c == "pref" || c == "group-pref") {
        if (w.size() < 2) fail("usage: " + c + " KEY = JSON, or " + c + " KEY delete");
        PreferencesDomain& domain = preferencesFor(c);
        if (w.size() == 3 && w[2] == "delete" && !line.json) {
            domain.removeObject(w[1]);
        } else if (w.size() == 2 && line.json) {
            domain.setObject(w[1], scriptValue(line));
        } else {
            fail("usage: " + c + " KEY = JSON, or " + c + " KEY delete");
        }
    } else if (c == "trust") {
        arity(line, 2);
        desktop_.accessibility.trusted = onOff(w[1], "true", "false");
    } else if (c == "agent") {
        if (w.size() == 2 && w[1] == "start") {
            desktop_.startAgent();
        } else if (w.size() == 2 && w[1] == "quit") {
            if (!desktop_.agent.running()) fail("the PiP agent is not running");
            desktop_.quitAgent();
        } else if (w.size() == 3 && w[1] == "windows-unreadable") {
            desktop_.agent.windowsUnreadable = onOff(w[2], "true", "false");
        } else if (w.size() == 3 && w[1] == "sizes") {
            desktop_.agent.sizes = onOff(w[2], "fixed", "free") ? SimAgent::Sizes::fixed : SimAgent::Sizes::free;
        } else if (w.size() == 3 && w[1] == "latency") {
            const double ms = number(w[2]);
            if (ms < 0 || ms > kLongestLatency)
                fail("the agent's latency is from 0 to " + std::to_string(static_cast<int>(kLongestLatency)) + " ms");
            desktop_.agent.latency = ms / 1000;
        } else {
            fail(
                "usage: agent start | agent quit | agent windows-unreadable true|false | agent sizes fixed|free | "
                "agent latency MS");
        }
    } else if (c == "login-item") {
        if (w.size() == 3 && w[1] == "refuse") {
            desktop_.loginItem.refuse = onOff(w[2], "true", "false");
        } else if (w.size() == 2) {
            if (w[1] == "enabled")
                desktop_.loginItem.setStatus(LoginItemStatus::enabled);
            else if (w[1] == "not-registered")
                desktop_.loginItem.setStatus(LoginItemStatus::notRegistered);
            else if (w[1] == "requires-approval")
                desktop_.loginItem.setStatus(LoginItemStatus::requiresApproval);
            else if (w[1] == "not-found")
                desktop_.loginItem.setStatus(LoginItemStatus::notFound);
            else
                fail("unknown login-item status \"" + w[1] + "\"");
        } else {
            fail(
                "usage: login-item enabled|not-registered|requires-approval|not-found, or login-item refuse "
                "true|false");
        }
    } else if (c == "safari-extension") {
        arity(line, 2);
        if (w[1] == "on")
            desktop_.safariExtensions.answer = SimSafariExtensions::Answer::on;
        else if (w[1] == "off")
            desktop_.safariExtensions.answer = SimSafariExtensions::Answer::off;
        else if (w[1] == "unknown")
            desktop_.safariExtensions.answer = SimSafariExtensions::Answer::unknown;
        else
            fail("expected on, off or unknown, found \"" + w[1] + "\"");
    }
}

void ScenarioRunner::pip(const ScriptLine& line) {
    const auto& w = line.words;
    if (w.size() < 2) fail("usage: pip open|close|resize|move ...");
    const std::string& c = w[1];
    auto existing = [&](const std::string& word) {
        const int n = scriptWindowNumber(word);
        const auto* window = desktop_.agent.window(n);
        if (!window) fail("there is no PiP window " + word);
        if (!window->open) fail("PiP window " + word + " is closed");
        return n;
    };
    if (c == "open") {
        if (w.size() < 6) fail("usage: pip open X Y W H [from X Y W H] [over S]");
        if (!desktop_.agent.running()) fail("the PiP agent is not running");
        if (desktop_.agent.windows().size() >= kMostWindows)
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
                fail("usage: pip open X Y W H [from X Y W H] [over S]");
            }
        }
        desktop_.agent.open(final, from, over);
    } else if (c == "close") {
        if (w.size() != 3) fail("usage: pip close N");
        desktop_.agent.close(existing(w[2]));
    } else if (c == "resize") {
        if (w.size() != 5) fail("usage: pip resize N W H");
        const int n = existing(w[2]);
        const Size size{number(w[3]), number(w[4])};
        if (size.width <= 0 || size.height <= 0) fail("a window needs a positive size");
        desktop_.agent.resize(n, size);
    } else if (c == "move") {
        if (w.size() != 5) fail("usage: pip move N X Y");
        desktop_.agent.move(existing(w[2]), Point{number(w[3]), number(w[4])});
    } else {
        fail("unknown pip command \"" + c + "\"");
    }
}

void ScenarioRunner::mouse(const ScriptLine& line) {
    const auto& w = line.words;
    if (w[0] == "events") {
        if (w.size() != 3 || w[1] != "window-numbers") fail("usage: events window-numbers on|off");
        desktop_.events.windowNumbers = onOff(w[2], "on", "off");
        return;
    }
    if (w[0] == "tap-disabled") {
        arity(line, 2);
        if (w[1] == "timeout")
            desktop_.events.disableTaps(EventType::tapDisabledByTimeout);
        else if (w[1] == "user-input")
            desktop_.events.disableTaps(EventType::tapDisabledByUserInput);
        else
            fail("expected timeout or user-input, found \"" + w[1] + "\"");
        return;
    }
    if (w.size() > 4 && w[1] == "drag") return dragOver(line);
    if (w.size() != 4) fail("usage: mouse down|drag|up|click|move X Y");
    const Point p{number(w[2]), number(w[3])};
    if (w[1] == "down") {
        desktop_.events.inject(EventType::leftMouseDown, p);
    } else if (w[1] == "drag") {
        desktop_.events.inject(EventType::leftMouseDragged, p);
    } else if (w[1] == "up") {
        desktop_.events.inject(EventType::leftMouseUp, p);
    } else if (w[1] == "move") {
        desktop_.events.move(p);
    } else if (w[1] == "click") {
        desktop_.events.inject(EventType::leftMouseDown, p);
        desktop_.clock.runDue();
        desktop_.events.inject(EventType::leftMouseUp, p);
    } else {
        fail("unknown mouse action \"" + w[1] + "\"");
    }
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

void ScenarioRunner::ui(const ScriptLine& line) {
    const auto& w = line.words;
    const std::string& c = w[0];
    auto requireRunning = [&] {
        if (!appRunning_) fail("the application is not running");
    };
    if (c == "reopen") {
        arity(line, 1);
        requireRunning();
        desktop_.application.reopen();
    } else if (c == "activate" || c == "deactivate") {
        arity(line, 1);
        requireRunning();
        desktop_.application.setActive(c == "activate");
    } else if (c == "menu") {
        if (w.size() != 3 || w[1] != "choose") fail("usage: menu choose \"TITLE\"");
        requireRunning();
        if (const auto error = desktop_.application.chooseMenuItem(w[2])) fail(*error);
    } else if (c == "settings") {
        requireRunning();
        SimUIWindow* window = settingsWindow();
        if (!window || !window->isVisible()) fail("the settings window is not open");
        std::optional<std::string> error;
        if (w.size() == 4 && w[1] == "switch") {
            error = window->flipSwitch(w[2], onOff(w[3], "on", "off"));
        } else if (w.size() == 3 && w[1] == "press") {
            error = window->pressButton(w[2]);
        } else if (w.size() == 2 && w[1] == "close") {
            error = window->close();
        } else {
            fail("usage: settings switch OPTION on|off | settings press \"TITLE\" | settings close");
        }
        if (error) fail(*error);
    }
}

std::vector<std::string> ScenarioRunner::logLines() const {
    std::vector<std::string> lines;
    std::ifstream in(desktop_.home + Identity::kLogFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

json ScenarioRunner::describe(const std::string& what) {
    json object = {{"print", what}, {"at", LogFormat::isoDate(desktop_.clock.now())}};
    if (what == "log") {
        object["lines"] = logLines();
    } else if (what == "windows") {
        object["windows"] = describeWindows();
    } else if (what == "prefs") {
        object["value"] = PlistJson::toJson(PlistValue(desktop_.preferences.standardDomain().all()));
    } else if (what == "group-prefs") {
        object["value"] = PlistJson::toJson(PlistValue(desktop_.preferences.groupDomain().all()));
    } else if (what == "menu") {
        object["items"] = describeMenu();
    } else if (what == "status-item") {
        object.update(describeStatusItem());
    } else if (what == "settings") {
        object.update(describeSettings());
    } else if (what == "agent") {
        object.update(describeAgent());
    } else if (what == "app") {
        object.update(describeApp());
    } else if (what == "calls") {
        object.update(describeCalls());
    } else {
        fail("cannot print \"" + what +
             "\" (log, windows, prefs, group-prefs, menu, status-item, settings, agent, app, calls)");
    }
    return object;
}

void ScenarioRunner::print(const ScriptLine& line) {
    arity(line, 2);
    const json object = describe(line.words[1]);
    if (format_ == OutputFormat::json)
        out_ << jsonText(object) << "\n";
    else
        printText(line.words[1], object);
}

void ScenarioRunner::picture(const ScriptLine& line) {
    const auto& w = line.words;
    std::string file;
    std::string svg;
    const std::string at = LogFormat::isoDate(desktop_.clock.now());
    if (w.size() == 2) {
        file = w[1];
        svg = desktopPictureSvg(desktop_.screens.list(), desktop_.agent, "Floatmere desktop at " + at);
    } else if (w.size() == 3 && w[1] == "settings") {
        file = w[2];
        const auto* window = settingsWindow();
        if (!window) fail("there is no settings window to draw");
        svg = settingsPictureSvg(*window);
    } else {
        fail("usage: picture FILE.svg | picture settings FILE.svg");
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
