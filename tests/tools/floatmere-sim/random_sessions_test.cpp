// Random sessions on the simulated desktop, played through the runner as a
// user would: displays plugged and unplugged while windows open, glide and
// are dragged; clicks and drags during glides; "Bring PiP Here" at odd
// moments; the permission coming and going. After each, the rules that hold
// whatever happened are checked:
// - a drag ends with the window where it was dropped, and its centre stored;
// - a click on a PiP window reaches the agent;
// - once displays and glides have settled, every open PiP window lies at
//   least half inside a display's visible frame;
// - the stored centres are finite, at most 16 setups are kept, and each
//   setup's centre lies on its own displays.
//
// The count and the seed are fixed here; FLOATMERE_SESSIONS and
// FLOATMERE_SESSION_SEED change them for a longer run (scripts/random-sessions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/geometry.hpp"
#include "tests/support/temp_home.hpp"
#include "tools/floatmere-sim/scenario_runner.hpp"

using namespace floatmere;
using json = nlohmann::json;

namespace {

constexpr int kSessions = 120;
constexpr std::uint32_t kSeed = 20261217;
constexpr double kEdgeBand = 12;

// A display in screen space as the `screen` command takes it.
struct Display {
    Rect frame;
    Rect visible;
};

const Display kLaptop{{0, 0, 1440, 900}, {0, 70, 1440, 805}};
const Display kRight{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}};
const Display kAbove{{-200, 900, 1920, 1080}, {-200, 900, 1920, 1055}};
const std::vector<std::vector<Display>> kSetups{
    {kLaptop}, {kLaptop, kRight}, {kLaptop, kAbove}, {kLaptop, kRight, kAbove}};

// Screen space (y up, the laptop primary) to display space (y down).
Rect displaySpace(const Rect& r) { return Rect(r.minX(), kLaptop.frame.height() - r.maxY(), r.width(), r.height()); }

std::string num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string rectWords(const Rect& r) {
    return num(r.minX()) + " " + num(r.minY()) + " " + num(r.width()) + " " + num(r.height());
}

Rect rectOf(const json& a) {
    return Rect(a[0].get<double>(), a[1].get<double>(), a[2].get<double>(), a[3].get<double>());
}

double shareInside(const Rect& w, const Rect& f) {
    const double dx = std::min(w.maxX(), f.maxX()) - std::max(w.minX(), f.minX());
    const double dy = std::min(w.maxY(), f.maxY()) - std::max(w.minY(), f.minY());
    return dx > 0 && dy > 0 ? dx * dy / (w.width() * w.height()) : 0;
}

// What a check looks at in the output, step by step: each `print` object
// in order, with what the generator meant by it.
enum class Look { pressed, dropped, clickedBefore, clickedAfter, final };

struct Press {
    Point down;
    Point up;
    bool drag = false;
};

class Session {
public:
    explicit Session(std::uint32_t seed) : rng_(seed) {}

    std::string script() {
        line("pref didShowWelcome = true");
        if (chance(2)) line("pref lastCenter = [" + num(range(100, 1300)) + ", " + num(range(100, 800)) + "]");
        if (chance(3)) line("pref softOpening = false");
        setup(pick(kSetups.size()), false);
        line("trust true");
        line("launch");
        const int steps = 8 + static_cast<int>(pick(20));
        for (int i = 0; i < steps; ++i) step();
        // Everything settles with the permission granted.
        line("mouse move 700 400");
        if (!trusted_) line("trust true");
        line("wait 8");
        look(Look::final, "windows");
        look(Look::final, "prefs");
        return text_;
    }

    struct Print {
        Look look;
        std::string what;
        std::size_t press;  // the press it is about
    };
    const std::vector<Print>& looks() const { return looks_; }
    const std::vector<Press>& presses() const { return presses_; }
    const std::vector<Display>& displays() const { return displays_; }

private:
    std::uint32_t next() { return rng_(); }
    std::size_t pick(std::size_t n) { return next() % n; }
    bool chance(int oneIn) { return pick(static_cast<std::size_t>(oneIn)) == 0; }
    double range(double lo, double hi) { return lo + (hi - lo) * (next() % 10001) / 10000.0; }

    void line(const std::string& l) { text_ += l + "\n"; }
    void look(Look look, const std::string& what) {
        looks_.push_back({look, what, presses_.size()});
        line("print " + what);
    }

    void setup(std::size_t index, bool running) {
        displays_ = kSetups[index];
        if (running) line("screens none");
        for (const auto& d : displays_) line("screen " + rectWords(d.frame) + " visible " + rectWords(d.visible));
    }

    // A point on one of the current displays, in display space.
    Point somewhere() {
        const Rect f = displaySpace(displays_[pick(displays_.size())].visible);
        return Point{range(f.minX() + 20, f.maxX() - 20), range(f.minY() + 20, f.maxY() - 20)};
    }
    Point near(Point p) { return Point{p.x + range(-60, 60), p.y + range(-40, 40)}; }

    void step() {
        switch (pick(10)) {
            case 0: line("wait " + num(range(0.02, 1.5))); break;
            case 1:
            case 2: open(); break;
            case 3:
                if (!open_.empty() && chance(3)) {
                    const std::size_t i = pick(open_.size());
                    line("pip close " + std::to_string(open_[i].number));
                    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            case 4: setup(pick(kSetups.size()), true); break;
            case 5:
            case 6: press(true); break;
            case 7: press(false); break;
            case 8:
                if (trusted_ && !open_.empty()) {
                    const Point p = somewhere();
                    // `mouse move` takes display space like every mouse command.
                    line("mouse move " + num(p.x) + " " + num(p.y));
                    line("menu choose \"Bring PiP Here\"");
                }
                break;
            default:
                trusted_ = !trusted_ || chance(2);
                line(trusted_ ? "trust true" : "trust false");
                break;
        }
        if (chance(2)) line("wait " + num(range(0.01, 0.6)));
    }

    void open() {
        if (open_.size() >= 2) return;
        const Size sizes[] = {{320, 180}, {480, 270}, {256, 144}};
        const Size size = sizes[pick(3)];
        const Rect visible = displaySpace(displays_[pick(displays_.size())].visible);
        const Rect final(range(visible.minX(), visible.maxX() - size.width),
                         range(visible.minY(), visible.maxY() - size.height), size.width, size.height);
        std::string l = "pip open " + rectWords(final);
        if (chance(2)) {
            const Rect from(final.minX() + range(-200, 200), final.minY() + range(-150, 150), size.width * 1.5,
                            size.height * 1.5);
            l += " from " + rectWords(from);
        }
        line(l);
        open_.push_back({++opened_, final.center()});
    }

    // A press where a window may be: where it opened, where the last one
    // was left, or anywhere. A drag moves on in two steps and may meet a
    // display change on the way.
    void press(bool drag) {
        if (!trusted_ || open_.empty()) return;
        const auto& w = open_[pick(open_.size())];
        const Point down = chance(2) ? near(w.likely) : near(lastDrop_.value_or(w.likely));
        if (!drag) look(Look::clickedBefore, "agent");
        line("mouse down " + num(down.x) + " " + num(down.y));
        look(Look::pressed, "windows");
        Point up = down;
        if (drag) {
            line("wait 0.02");
            const Point mid = near(down) + Point{10, 10};
            line("mouse drag " + num(mid.x) + " " + num(mid.y));
            if (chance(4)) setup(pick(kSetups.size()), true);
            up = somewhere();
            line("mouse drag " + num(up.x) + " " + num(up.y));
        }
        line("wait " + num(drag ? 0.02 : 0.05));
        line("mouse up " + num(up.x) + " " + num(up.y));
        look(Look::dropped, "windows");
        if (drag) look(Look::dropped, "prefs");
        if (!drag) look(Look::clickedAfter, "agent");
        presses_.push_back({down, up, drag});
        if (drag) lastDrop_ = up;
    }

    struct Opened {
        int number;
        Point likely;
    };

    std::mt19937 rng_;
    std::string text_;
    std::vector<Print> looks_;
    std::vector<Press> presses_;
    std::vector<Display> displays_;
    std::vector<Opened> open_;
    std::optional<Point> lastDrop_;
    int opened_ = 0;
    bool trusted_ = true;
};

// The window a press landed on: the only one whose frame, as the agent has
// it and as the window server shows it, holds the point well inside.
std::optional<json> pressedWindow(const json& windows, Point at) {
    std::optional<json> found;
    int holding = 0;
    for (const auto& w : windows) {
        if (!w["open"].get<bool>()) continue;
        const Rect frame = rectOf(w["frame"]);
        const bool inFrame = frame.contains(at);
        const bool shown = !w["shown"].is_null() && rectOf(w["shown"]).insetBy(kEdgeBand, kEdgeBand).contains(at);
        if (inFrame || (!w["shown"].is_null() && rectOf(w["shown"]).contains(at))) ++holding;
        if (shown && frame.insetBy(kEdgeBand, kEdgeBand).contains(at)) found = w;
    }
    return holding == 1 ? found : std::nullopt;
}

// The frames of a setup key's displays in display space ("x,y,w,h;..." in
// screen space, the primary at the origin).
std::vector<Rect> setupDisplays(const std::string& key) {
    std::vector<Rect> frames;
    std::stringstream parts(key);
    for (std::string part; std::getline(parts, part, ';');) {
        double v[4];
        std::stringstream numbers(part);
        std::string n;
        for (double& x : v) {
            std::getline(numbers, n, ',');
            x = std::stod(n);
        }
        frames.push_back(Rect(v[0], v[1], v[2], v[3]));
    }
    double primaryHeight = 0;
    for (const auto& f : frames)
        if (f.minX() == 0 && f.minY() == 0) primaryHeight = f.height();
    for (auto& f : frames) f = Rect(f.minX(), primaryHeight - f.maxY(), f.width(), f.height());
    return frames;
}

bool onDisplays(Point c, const std::vector<Rect>& frames) {
    constexpr double kSlack = 1e-6;
    return std::any_of(frames.begin(), frames.end(), [&](const Rect& f) {
        return c.x >= f.minX() - kSlack && c.x <= f.maxX() + kSlack && c.y >= f.minY() - kSlack &&
               c.y <= f.maxY() + kSlack;
    });
}

// Checks one session's output; the failures, each a line.
std::vector<std::string> check(const Session& session, const std::vector<json>& prints) {
    std::vector<std::string> failures;
    const auto& looks = session.looks();
    if (prints.size() != looks.size())
        return {"expected " + std::to_string(looks.size()) + " prints, got " + std::to_string(prints.size())};
    std::optional<json> pressed;
    Rect pressedFrame;
    std::optional<int> clicksBefore;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const auto& [look, what, pressIndex] = looks[i];
        const json& p = prints[i];
        const Press* press = pressIndex < session.presses().size() ? &session.presses()[pressIndex] : nullptr;
        const std::string at = "print " + std::to_string(i + 1) + ": ";
        switch (look) {
            case Look::clickedBefore: clicksBefore = p["clicks"].get<int>(); break;
            case Look::pressed:
                pressed = pressedWindow(p["windows"], press->down);
                if (pressed) pressedFrame = rectOf((*pressed)["frame"]);
                break;
            case Look::dropped: {
                const Point moved = press->up - press->down;
                // A drag short of the threshold is a click; one that took a
                // window must leave it where the pointer left it.
                if (!press->drag || !pressed || std::hypot(moved.x, moved.y) < 5) break;
                const Point expected = pressedFrame.origin + moved;
                if (what == "windows") {
                    for (const auto& w : p["windows"]) {
                        if (w["n"] != (*pressed)["n"] || !w["open"].get<bool>()) continue;
                        const Point origin = rectOf(w["frame"]).origin;
                        if (std::abs(origin.x - expected.x) > 0.01 || std::abs(origin.y - expected.y) > 0.01)
                            failures.push_back(at + "window " + w["n"].dump() + " was dropped at " + w["frame"].dump() +
                                               ", not at " + num(expected.x) + " " + num(expected.y));
                    }
                } else {
                    const Point centre = expected + Point{pressedFrame.width() / 2, pressedFrame.height() / 2};
                    const auto last = p["value"].find("lastCenter");
                    if (last == p["value"].end() || std::abs((*last)[0].get<double>() - centre.x) > 0.01 ||
                        std::abs((*last)[1].get<double>() - centre.y) > 0.01)
                        failures.push_back(at + "lastCenter is not the drop's centre " + num(centre.x) + " " +
                                           num(centre.y));
                }
                break;
            }
            case Look::clickedAfter:
                if (pressed && clicksBefore && p["clicks"].get<int>() != *clicksBefore + 1)
                    failures.push_back(at + "a click on window " + (*pressed)["n"].dump() + " did not reach the agent");
                clicksBefore.reset();
                break;
            case Look::final:
                if (what == "windows") {
                    std::vector<Rect> visible;
                    for (const auto& d : session.displays()) visible.push_back(displaySpace(d.visible));
                    for (const auto& w : p["windows"]) {
                        if (!w["open"].get<bool>()) continue;
                        const Rect frame = rectOf(w["frame"]);
                        double best = 0;
                        for (const auto& v : visible) best = std::max(best, shareInside(frame, v));
                        if (best < 0.5)
                            failures.push_back("window " + w["n"].dump() + " is left at " + w["frame"].dump() +
                                               ", less than half inside every visible frame");
                    }
                } else {
                    const json& prefs = p["value"];
                    if (const auto last = prefs.find("lastCenter"); last != prefs.end())
                        for (const auto& c : *last)
                            if (!c.is_number() || !std::isfinite(c.get<double>()))
                                failures.push_back("lastCenter " + last->dump() + " is not finite");
                    if (const auto setups = prefs.find("centersByDisplaySetup"); setups != prefs.end()) {
                        if (setups->size() > 16) failures.push_back("more than 16 setups kept");
                        for (const auto& [key, c] : setups->items()) {
                            const Point centre{c[0].get<double>(), c[1].get<double>()};
                            if (!std::isfinite(centre.x) || !std::isfinite(centre.y) ||
                                !onDisplays(centre, setupDisplays(key)))
                                failures.push_back("setup " + key + " keeps " + c.dump() + ", off its displays");
                        }
                    }
                }
                break;
        }
    }
    return failures;
}

unsigned fromEnvironment(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

TEST(RandomSessions, KeepTheRulesWhateverTheUserAndTheDisplaysDo) {
    const unsigned sessions = fromEnvironment("FLOATMERE_SESSIONS", kSessions);
    const unsigned seed = fromEnvironment("FLOATMERE_SESSION_SEED", kSeed);
    int failed = 0;
    for (unsigned n = 0; n < sessions && failed < 3; ++n) {
        Session session(seed + n);
        const std::string script = session.script();
        std::vector<sim::ScriptLine> lines;
        std::istringstream in(script);
        int number = 0;
        for (std::string text; std::getline(in, text);) {
            auto parsed = sim::parseScriptLine(text);
            parsed.file = "session";
            parsed.line = ++number;
            lines.push_back(std::move(parsed));
        }
        test::TempHome home;
        std::ostringstream out;
        {
            sim::SimDesktop desktop(home.str());
            sim::ScenarioRunner runner(desktop, sim::OutputFormat::json, out, home.str());
            try {
                runner.run(lines);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "session " << seed + n << " stopped: " << e.what() << "\n" << script;
                ++failed;
                continue;
            }
        }
        std::vector<json> prints;
        std::istringstream printed(out.str());
        for (std::string l; std::getline(printed, l);)
            if (!l.empty()) prints.push_back(json::parse(l));
        const auto failures = check(session, prints);
        if (failures.empty()) continue;
        ++failed;
        std::string all;
        for (const auto& f : failures) all += "  " + f + "\n";
        ADD_FAILURE() << "session " << seed + n << ":\n" << all << "script:\n" << script;
    }
}

}  // namespace
