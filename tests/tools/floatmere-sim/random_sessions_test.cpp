// Random sessions on the simulated desktop, played through the runner as a
// user would: displays plugged and unplugged while windows open, glide and
// are dragged; clicks and drags during glides; "Bring PiP Here" at odd
// moments; the permission coming and going; the agent restarting, slow,
// refusing sizes; window numbers on and off; size memory on and off.
//
// Between stretches of that, a session makes probes: one act of the user or
// the agent, set up to meet what makes a fault likely (another window being
// placed, a drag just ended, the button held on another window, an agent
// restart, a window as big as the user made the last one, a display change
// under the pointer, a display smaller than the window), then left alone
// until everything has settled. The generator looks at the desktop as it
// goes (it plays what it has written so far) so that its presses land where
// the windows are. After each session, the rules that hold whatever
// happened are checked:
// - a drag ends with the window where it was dropped, and its centre stored;
//   once things settle it is still there, and every store holds it;
// - a drag follows the pointer within a refresh, display changes or not;
// - a drag never changes a stored size: a size the user chose survives
//   refusals, fitting and drags;
// - what a resize from the edge stores is what the user made, or where the
//   window stays;
// - a click on a PiP window reaches the agent;
// - every new PiP window is placed: one "PiP opened at" for it, and it ends
//   at the place (and size) recalled for it; its opening follows its own
//   window; no window is announced twice;
// - after "Bring PiP Here" what is stored is where the window stays, and
//   the window is fitted to that display and at least half on screen;
// - a window's size is refused at most once;
// - once displays and glides have settled, every open PiP window lies at
//   least half inside a display's visible frame;
// - the stored centres are finite, at most 16 setups are kept, and each
//   setup's centre lies on its own displays.
//
// The count and the seed are fixed here; FLOATMERE_SESSIONS and
// FLOATMERE_SESSION_SEED change them for a longer run (scripts/random-sessions).
// Every failing session is counted under the rule it broke; the first one of
// each rule is shown with its script, which replays as a scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/geometry.hpp"
#include "app/placement/display_setup.hpp"
#include "tests/support/temp_home.hpp"
#include "tools/floatmere-sim/scenario_runner.hpp"

using namespace floatmere;
using json = nlohmann::json;

namespace {

constexpr int kSessions = 200;
constexpr std::uint32_t kSeed = 20261217;
constexpr double kEdgeBand = 12;
// Before a probe: pending display changes judged, the permission's poll run,
// glides ended. After its act: every opening, glide and settle read done.
constexpr double kBeforeProbe = 2.5;
constexpr double kSettle = 4;
// The laptop, the main display of every setup, takes PiP windows up to this width.
constexpr double kWidestPiP = 0.55 * 1440;
// A window given a remembered size is never narrower than this.
constexpr double kNarrowestSized = 160;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// A display in screen space as the `screen` command takes it.
struct Display {
    Rect frame;
    Rect visible;
};

const Display kLaptop{{0, 0, 1440, 900}, {0, 70, 1440, 805}};
const Display kRight{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}};
const Display kAbove{{-200, 900, 1920, 1080}, {-200, 900, 1920, 1055}};
// Smaller than a window the user made big.
const Display kSmall{{1440, 0, 400, 300}, {1440, 0, 400, 280}};
const std::vector<std::vector<Display>> kSetups{
    {kLaptop}, {kLaptop, kRight}, {kLaptop, kAbove}, {kLaptop, kRight, kAbove}, {kLaptop, kSmall}};
constexpr std::size_t kWithSmall = 4;

// Screen space (y up, the laptop primary) to display space (y down).
Rect displaySpace(const Rect& r) { return Rect(r.minX(), kLaptop.frame.height() - r.maxY(), r.width(), r.height()); }

std::vector<Rect> visibleFrames(const std::vector<Display>& displays) {
    std::vector<Rect> frames;
    for (const auto& d : displays) frames.push_back(displaySpace(d.visible));
    return frames;
}

std::vector<Rect> fullFrames(const std::vector<Display>& displays) {
    std::vector<Rect> frames;
    for (const auto& d : displays) frames.push_back(displaySpace(d.frame));
    return frames;
}

std::string setupKey(const std::vector<Display>& displays) {
    std::vector<Screen> screens;
    for (const auto& d : displays) screens.push_back({d.frame, d.visible});
    return DisplaySetup::key(screens);
}

// The shortest text that reads back as the same double: what the script
// says is what the generator meant.
std::string num(double v) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v + 0.0);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string pointWords(Point p) { return num(p.x) + " " + num(p.y); }

std::string rectWords(const Rect& r) {
    return num(r.minX()) + " " + num(r.minY()) + " " + num(r.width()) + " " + num(r.height());
}

std::string rectText(const Rect& r) { return "[" + rectWords(r) + "]"; }

Rect rectOf(const json& a) {
    return Rect(a[0].get<double>(), a[1].get<double>(), a[2].get<double>(), a[3].get<double>());
}

bool near(double a, double b, double tolerance = 0.01) { return std::abs(a - b) <= tolerance; }
bool near(Point a, Point b, double tolerance = 0.01) { return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance); }
bool near(Size a, Size b, double tolerance = 0.01) {
    return near(a.width, b.width, tolerance) && near(a.height, b.height, tolerance);
}

double shareInside(const Rect& w, const Rect& f) {
    const double dx = std::min(w.maxX(), f.maxX()) - std::max(w.minX(), f.minX());
    const double dy = std::min(w.maxY(), f.maxY()) - std::max(w.minY(), f.minY());
    return dx > 0 && dy > 0 ? dx * dy / (w.width() * w.height()) : 0;
}

double bestShare(const Rect& w, const std::vector<Rect>& frames) {
    double best = 0;
    for (const auto& f : frames) best = std::max(best, shareInside(w, f));
    return best;
}

bool onDisplays(Point c, const std::vector<Rect>& frames) {
    constexpr double kSlack = 1e-6;
    return std::any_of(frames.begin(), frames.end(), [&](const Rect& f) {
        return c.x >= f.minX() - kSlack && c.x <= f.maxX() + kSlack && c.y >= f.minY() - kSlack &&
               c.y <= f.maxY() + kSlack;
    });
}

// Where a remembered centre puts a window of a size: the first visible frame
// that holds the centre (else the first), centred on it, kept inside.
const Rect& chosenFrame(Point c, const std::vector<Rect>& visible) {
    for (const auto& f : visible)
        if (f.contains(c)) return f;
    return visible.front();
}

Point keptInside(const Rect& w, const Rect& f) {
    return Point{std::min(std::max(w.minX(), f.minX()), f.maxX() - w.width()),
                 std::min(std::max(w.minY(), f.minY()), f.maxY() - w.height())};
}

Rect centredOn(Point c, Size s) { return Rect(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height); }

// A remembered width in a window's own shape, scaled down to fit a frame,
// never narrower than the narrowest sized window.
Size fitted(double width, Size own, const Rect& frame) {
    const double aspect = own.height / own.width;
    Size size{width, width * aspect};
    if (size.width > frame.width() || size.height > frame.height()) {
        const double scale = std::min(frame.width() / size.width, frame.height() / size.height);
        size = {size.width * scale, size.height * scale};
    }
    if (!(size.width >= kNarrowestSized)) size = {kNarrowestSized, kNarrowestSized * aspect};
    return size;
}

// ---------------------------------------------------------------------------
// Playing a script

struct Played {
    std::vector<json> prints;
    std::string error;  // where it stopped, if it did
};

Played play(const std::string& script) {
    std::vector<sim::ScriptLine> lines;
    std::istringstream in(script);
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        auto parsed = sim::parseScriptLine(text);
        parsed.file = "session";
        parsed.line = ++number;
        lines.push_back(std::move(parsed));
    }
    Played played;
    test::TempHome home;
    std::ostringstream out;
    {
        sim::SimDesktop desktop(home.str());
        sim::ScenarioRunner runner(desktop, sim::OutputFormat::json, out, home.str());
        try {
            runner.run(lines);
        } catch (const std::exception& e) {
            played.error = e.what();
        }
    }
    std::istringstream printed(out.str());
    for (std::string l; std::getline(printed, l);)
        if (!l.empty()) played.prints.push_back(json::parse(l));
    return played;
}

// ---------------------------------------------------------------------------
// Reading what was printed

std::optional<json> windowNumbered(const json& windowsPrint, int n) {
    for (const auto& w : windowsPrint["windows"])
        if (w["n"].get<int>() == n) return w;
    return std::nullopt;
}

// A pair of finite numbers, as centres and sizes are stored.
std::optional<Point> pairOf(const json* v) {
    if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return std::nullopt;
    const Point p{(*v)[0].get<double>(), (*v)[1].get<double>()};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

const json* prefValue(const json& prefsPrint, const std::string& key) {
    const json& value = prefsPrint["value"];
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

const json* setupValue(const json& prefsPrint, const std::string& dictionary, const std::string& key) {
    const json* d = prefValue(prefsPrint, dictionary);
    if (!d || !d->is_object()) return nullptr;
    const auto it = d->find(key);
    return it == d->end() ? nullptr : &*it;
}

bool boolPref(const json& prefsPrint, const std::string& key) {
    const json* v = prefValue(prefsPrint, key);
    return !v || !v->is_boolean() || v->get<bool>();
}

std::optional<Size> sizeOf(const std::optional<Point>& p) {
    if (!p || !(p->x > 0) || !(p->y > 0)) return std::nullopt;
    return Size{p->x, p->y};
}

// What is remembered for the setup: the centre and size kept for it, else the last.
struct Remembered {
    std::optional<Point> centre;
    std::optional<Size> size;
};

Remembered remembered(const json& prefsPrint, const std::string& key) {
    Remembered r;
    if (!boolPref(prefsPrint, "rememberPosition")) return r;
    r.centre = pairOf(setupValue(prefsPrint, "centersByDisplaySetup", key));
    if (!r.centre) r.centre = pairOf(prefValue(prefsPrint, "lastCenter"));
    if (!boolPref(prefsPrint, "rememberSize")) return r;
    r.size = sizeOf(pairOf(setupValue(prefsPrint, "sizesByDisplaySetup", key)));
    if (!r.size) r.size = sizeOf(pairOf(prefValue(prefsPrint, "lastSize")));
    return r;
}

// The log's messages, without their time stamps.
std::vector<std::string> messages(const json& logPrint, std::size_t from = 0) {
    std::vector<std::string> out;
    const auto& lines = logPrint["lines"];
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string l = lines[i].get<std::string>();
        const auto blank = l.find(' ');
        out.push_back(blank == std::string::npos ? l : l.substr(blank + 1));
    }
    return out;
}

// The rectangle a message gives right after its prefix, "(x, y, w, h)".
std::optional<Rect> rectAfter(const std::string& message, const std::string& prefix) {
    if (message.rfind(prefix, 0) != 0) return std::nullopt;
    double v[4];
    if (std::sscanf(message.c_str() + prefix.size(), "(%lf, %lf, %lf, %lf)", &v[0], &v[1], &v[2], &v[3]) != 4)
        return std::nullopt;
    return Rect(v[0], v[1], v[2], v[3]);
}

bool sameRect(const Rect& a, const Rect& b) { return near(a.origin, b.origin, 1e-6) && near(a.size, b.size, 1e-6); }

std::size_t countLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// ---------------------------------------------------------------------------
// The generator

// What a check looks at in the output, print by print.
enum class Look { peek, probe, pressed, dropped, clickedBefore, clickedAfter, final };

struct Press {
    Point down;
    Point up;
    bool drag = false;
    std::string probe;  // the probe's variant, when a probe made it
    bool tapOn = true;  // Floatmere's tap sees it
};

// One probe: what it did, and which prints show it.
struct Probe {
    enum class Kind { opening, drag, resize, bringHere, refusals };
    Kind kind = Kind::opening;
    std::string variant;
    int window = 0;
    std::vector<Display> displays;  // as they stand when it is judged
    int latency = 0;
    bool sizesFree = true;  // the agent took sizes for this window all along
    std::size_t prefsBefore = kNone, logBefore = kNone;
    std::size_t windowsAfter = kNone, prefsAfter = kNone, logAfter = kNone;
    // Openings: the agent's frames.
    Rect final;
    std::optional<Rect> from;
    // Drags.
    std::size_t press = kNone;
    std::size_t prefsDropped = kNone;
    std::size_t callsBefore = kNone, callsAfter = kNone, followed = kNone;
    Point followedTo;
    double followSeconds = 0;
    bool displayChange = false;
    // Resizes: the frame the user's resize made.
    Rect frameBefore;
    Rect made;
    // "Bring PiP Here": where the pointer was.
    Point pointer;
};

class Session {
public:
    explicit Session(std::uint32_t seed) : rng_(seed) {}

    std::string script() {
        line("pref didShowWelcome = true");
        if (chance(2)) line("pref lastCenter = [" + num(range(100, 1300)) + ", " + num(range(100, 800)) + "]");
        if (chance(3)) line("pref softOpening = false");
        if (chance(3)) line("pref rememberSize = false");
        if (chance(4)) latency(pick(2) == 0 ? 2 : 8);
        if (chance(3)) windowNumbers(false);
        if (chance(5)) sizes(false);
        setup(pick(kSetups.size()), false);
        line("trust true");
        line("launch");
        const int rounds = 2 + static_cast<int>(pick(4));
        for (int r = 0; r < rounds; ++r) {
            const int steps = 2 + static_cast<int>(pick(8));
            for (int i = 0; i < steps; ++i) step();
            probe();
        }
        // Everything settles with the permission granted.
        line("mouse move 700 400");
        if (!trusted_) line("trust true");
        line("wait 8");
        look(Look::final, "windows");
        look(Look::final, "prefs");
        look(Look::final, "log");
        return text_;
    }

    struct Print {
        Look look;
        std::string what;
        std::size_t press;           // the press it is about
        std::optional<json> peeked;  // what the generator saw
    };
    const std::vector<Print>& looks() const { return looks_; }
    const std::vector<Press>& presses() const { return presses_; }
    const std::vector<Display>& displays() const { return displays_; }
    const std::vector<Probe>& probes() const { return probes_; }
    const std::vector<Rect>& opened() const { return opened_; }
    // How many windows were open while the agent refused sizes.
    std::size_t refusable() const { return refusable_; }

private:
    struct Opened {
        int number;
        Point likely;
        bool metRefusal;  // the agent refused sizes while it was open
    };

    std::uint32_t next() { return rng_(); }
    std::size_t pick(std::size_t n) { return next() % n; }
    bool chance(int oneIn) { return pick(static_cast<std::size_t>(oneIn)) == 0; }
    double range(double lo, double hi) { return lo + (hi - lo) * (next() % 10001) / 10000.0; }

    void line(const std::string& l) { text_ += l + "\n"; }
    void wait(double seconds) {
        line("wait " + num(seconds));
        elapsed_ += seconds;
    }
    void trust(bool granted) {
        line(granted ? "trust true" : "trust false");
        if (granted && !trusted_) trustedAt_ = elapsed_;
        trusted_ = granted;
    }
    // Once the permission is back, the tap is on again by the next poll, 2 s
    // later at most; until then presses reach the agent as they are.
    bool tapOn() const { return trusted_ && elapsed_ - trustedAt_ > 2.1; }
    std::size_t look(Look look, const std::string& what, std::size_t press = kNone) {
        looks_.push_back({look, what, press, std::nullopt});
        line("print " + what);
        return looks_.size() - 1;
    }
    // Plays what is written so far and shows what the print shows.
    json peek(const std::string& what) {
        look(Look::peek, what);
        const Played played = play(text_);
        if (!played.error.empty() || played.prints.size() != looks_.size())
            throw std::runtime_error("the generator's own script stopped: " + played.error + "\n" + text_);
        looks_.back().peeked = played.prints.back();
        return played.prints.back();
    }

    // The writer makes a drop's last place and reads it back after the
    // release: a write under way, the place and the frame read back (two
    // reads), each a call to the agent. Looked at then, before any rescue
    // that follows has moved it.
    void waitForTheWriter() {
        if (latency_ > 0) wait(4 * latency_ / 1000.0 + 0.001);
    }
    void latency(int ms) {
        latency_ = ms;
        line("agent latency " + std::to_string(ms));
    }
    void windowNumbers(bool on) {
        windowNumbers_ = on;
        line(std::string("events window-numbers ") + (on ? "on" : "off"));
    }
    void sizes(bool free) {
        sizesFree_ = free;
        line(std::string("agent sizes ") + (free ? "free" : "fixed"));
        if (!free)
            for (auto& w : open_) refused(w);
    }

    void refused(Opened& w) {
        if (!w.metRefusal) ++refusable_;
        w.metRefusal = true;
    }

    void setup(std::size_t index, bool running) {
        setup_ = index;
        displays_ = kSetups[index];
        if (running) line("screens none");
        for (const auto& d : displays_) line("screen " + rectWords(d.frame) + " visible " + rectWords(d.visible));
    }

    // A point on one of the current displays, in display space.
    Point somewhere() { return somewhereOn(displaySpace(displays_[pick(displays_.size())].visible)); }
    Point somewhereOn(const Rect& f) {
        return Point{range(f.minX() + 20, f.maxX() - 20), range(f.minY() + 20, f.maxY() - 20)};
    }
    Point around(Point p) { return Point{p.x + range(-60, 60), p.y + range(-40, 40)}; }

    void step() {
        switch (pick(14)) {
            case 0: wait(range(0.02, 1.5)); break;
            case 1:
            case 2: open(); break;
            case 3:
                if (!open_.empty() && chance(3)) close(pick(open_.size()));
                break;
            case 4: setup(pick(kSetups.size()), true); break;
            case 5:
            case 6: press(true); break;
            case 7: press(false); break;
            case 8:
                if (trusted_ && !open_.empty()) {
                    // `mouse move` takes display space like every mouse command.
                    line("mouse move " + pointWords(somewhere()));
                    line("menu choose \"Bring PiP Here\"");
                }
                break;
            case 9: trust(!trusted_ || chance(2)); break;
            case 10: restartAgent(chance(2) ? 0 : range(0.02, 0.8)); break;
            case 11: windowNumbers(!windowNumbers_); break;
            case 12: sizes(!sizesFree_ || chance(2)); break;
            default: latency(latency_ > 0 ? 0 : (chance(2) ? 2 : 8)); break;
        }
        if (chance(2)) wait(range(0.01, 0.6));
    }

    void restartAgent(double gap) {
        line("agent quit");
        open_.clear();
        if (gap > 0) wait(gap);
        line("agent start");
    }

    void close(std::size_t i) {
        line("pip close " + std::to_string(open_[i].number));
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void closeDownTo(std::size_t count) {
        while (open_.size() > count) close(pick(open_.size()));
    }

    // Opens a window of the agent's own sizes somewhere on the displays.
    int open(std::optional<Size> wanted = std::nullopt, bool small = false, bool force = false) {
        if (open_.size() >= 2 && !force) return 0;
        const Size sizes[] = {{320, 180}, {256, 144}, {480, 270}};
        const Size size = wanted ? *wanted : sizes[pick(small ? 2 : 3)];
        std::vector<Rect> room;
        for (const auto& v : visibleFrames(displays_))
            if (v.width() >= size.width && v.height() >= size.height) room.push_back(v);
        const Rect visible = room[pick(room.size())];
        const Rect final(range(visible.minX(), visible.maxX() - size.width),
                         range(visible.minY(), visible.maxY() - size.height), size.width, size.height);
        std::string l = "pip open " + rectWords(final);
        std::optional<Rect> from;
        if (chance(2)) {
            from = Rect(final.minX() + range(-200, 200), final.minY() + range(-150, 150), size.width * 1.5,
                        size.height * 1.5);
            l += " from " + rectWords(*from);
        }
        line(l);
        opened_.push_back(final);
        const int number = static_cast<int>(opened_.size());
        open_.push_back({number, final.center(), false});
        if (!sizesFree_) refused(open_.back());
        lastFrom_ = from;
        return number;
    }

    // A press where a window may be: where it opened, where the last one
    // was left, or anywhere. A drag moves on in two steps and may meet a
    // display change on the way.
    void press(bool drag) {
        if (!trusted_ || open_.empty()) return;
        const auto& w = open_[pick(open_.size())];
        const Point down = chance(2) ? around(w.likely) : around(lastDrop_.value_or(w.likely));
        const std::size_t index = presses_.size();
        presses_.push_back({down, down, drag, {}, tapOn()});
        if (!drag) look(Look::clickedBefore, "agent", index);
        line("mouse down " + pointWords(down));
        look(Look::pressed, "windows", index);
        Point up = down;
        if (drag) {
            wait(0.02);
            const Point mid = around(down) + Point{10, 10};
            line("mouse drag " + pointWords(mid));
            if (chance(4)) setup(pick(kSetups.size()), true);
            up = somewhere();
            line("mouse drag " + pointWords(up));
        }
        presses_[index].up = up;
        wait(drag ? 0.02 : 0.05);
        line("mouse up " + pointWords(up));
        if (drag) waitForTheWriter();
        look(Look::dropped, "windows", index);
        if (drag) look(Look::dropped, "prefs", index);
        if (!drag) look(Look::clickedAfter, "agent", index);
        if (drag) lastDrop_ = up;
    }

    // -----------------------------------------------------------------------
    // Probes

    void probe() {
        trust(true);
        wait(kBeforeProbe);
        switch (pick(9)) {
            case 0:
            case 1:
            case 2: openingProbe(); break;
            case 3: dragProbe(true, "plain"); break;
            case 4: resizeProbe(); break;
            case 5:
            case 6: bringHereProbe(); break;
            case 7: agentMoveProbe(); break;
            default: refusalProbe(); break;
        }
    }

    void before(Probe& p) {
        p.prefsBefore = look(Look::probe, "prefs");
        p.logBefore = look(Look::probe, "log");
    }
    void after(Probe& p) {
        p.windowsAfter = look(Look::probe, "windows");
        p.prefsAfter = look(Look::probe, "prefs");
        p.logAfter = look(Look::probe, "log");
        p.displays = displays_;
    }

    // A window that has settled (shown where its frame is), and a point
    // `at(frame)` on it that no other window covers.
    struct Target {
        int number;
        Rect frame;
        Point at;
    };
    template <typename At>
    std::optional<Target> settledWindow(At at, std::optional<int> only = std::nullopt) {
        const json windows = peek("windows");
        std::vector<Target> found;
        for (const auto& o : open_) {
            if (only && o.number != *only) continue;
            const auto w = windowNumbered(windows, o.number);
            if (!w || !(*w)["open"].get<bool>() || (*w)["shown"].is_null() || (*w)["shown"] != (*w)["frame"]) continue;
            const Rect frame = rectOf((*w)["frame"]);
            const Point p = at(frame);
            bool covered = false;
            for (const auto& other : windows["windows"]) {
                if (other["n"] == (*w)["n"] || !other["open"].get<bool>()) continue;
                covered = covered || rectOf(other["frame"]).contains(p) ||
                          (!other["shown"].is_null() && rectOf(other["shown"]).contains(p));
            }
            if (!covered) found.push_back({o.number, frame, p});
        }
        if (found.empty()) return std::nullopt;
        return found[pick(found.size())];
    }
    Point inside(const Rect& f) {
        return Point{range(f.minX() + 20, f.maxX() - 20), range(f.minY() + 20, f.maxY() - 20)};
    }

    Opened* openWindow(int number) {
        for (auto& o : open_)
            if (o.number == number) return &o;
        return nullptr;
    }

    void ensureOpen() {
        if (!open_.empty()) return;
        open(std::nullopt, true);
        wait(kBeforeProbe);
    }

    // A new window, set up to meet what loses openings.
    void openingProbe() {
        static const char* const kVariants[] = {"alone",
                                                "while another opens",
                                                "right after a drag",
                                                "while the button is held on another",
                                                "while the button is held across an agent restart",
                                                "after an agent restart",
                                                "as big as the user made one",
                                                "the permission going meanwhile"};
        std::size_t v = pick(8);
        std::optional<Point> held;
        std::optional<Size> size;
        switch (v) {
            case 1:
                closeDownTo(0);
                open();
                wait(range(0.02, 1.0));
                break;
            case 2:
                closeDownTo(1);
                ensureOpen();
                if (!dragProbe(false, "before an opening", std::nullopt, true)) v = 0;
                wait(range(0, 0.35));
                break;
            case 3:
            case 4:
                closeDownTo(1);
                ensureOpen();
                if (const auto t = settledWindow([&](const Rect& f) {
                        return chance(3) ? Point{f.maxX() - 5, f.midY()} : inside(f);
                    })) {
                    held = t->at;
                    line("mouse down " + pointWords(*held));
                    wait(range(0.02, 0.3));
                    if (v == 4) restartAgent(range(0, 0.5));
                } else {
                    v = 0;
                }
                break;
            case 5:
                restartAgent(chance(2) ? 0 : range(0.02, 0.5));
                wait(range(0, 1.5));
                break;
            case 6:
                closeDownTo(1);
                size = asBigAsTheUserMadeOne();
                if (!size) v = 0;
                break;
            default: closeDownTo(1); break;
        }
        if (v == 0 || v == 7) closeDownTo(1);
        Probe p;
        p.kind = Probe::Kind::opening;
        p.variant = kVariants[v];
        before(p);
        p.window = open(size, true, true);
        p.final = opened_.back();
        p.from = lastFrom_;
        p.sizesFree = sizesFree_;
        if (held) {
            wait(range(0.05, 1.2));
            line("mouse up " + pointWords(*held));
        }
        if (v == 7) {
            wait(range(0.05, 0.5));
            trust(false);
            wait(range(0.2, 1.5));
            trust(true);
            wait(2);
        }
        wait(kSettle);
        after(p);
        probes_.push_back(p);
    }

    // The size the user last made a window, when a new window of it would
    // open at it on the current displays.
    std::optional<Size> asBigAsTheUserMadeOne() {
        const json prefs = peek("prefs");
        const std::string key = setupKey(displays_);
        const auto r = remembered(prefs, key);
        if (!r.centre || !r.size) return std::nullopt;
        auto size = *r.size;
        if (const auto last = sizeOf(pairOf(prefValue(prefs, "lastSize"))))
            if (last->width * last->height < size.width * size.height) size = *last;
        const auto visible = visibleFrames(displays_);
        const Rect& f = chosenFrame(*r.centre, visible);
        // Smaller than the agent's own sizes, a window of it would make
        // those look like closing windows.
        if (size.width * size.height < 320 * 180 || size.width > kWidestPiP || size.width > f.width() ||
            size.height > f.height())
            return std::nullopt;
        return size;
    }

    // A drag of a settled window: maybe a display change under it, maybe a
    // stretch at the pointer's pace with a rest, dropped mostly wholly on a
    // display.
    // `wholly`: the drop leaves the window wholly on a display, so that
    // nothing but what comes next moves it.
    bool dragProbe(bool settle, const std::string& variant, std::optional<int> only = std::nullopt,
                   bool wholly = false) {
        const auto t = settledWindow([&](const Rect& f) { return inside(f); }, only);
        if (!t) return false;
        Probe p;
        p.kind = Probe::Kind::drag;
        p.variant = variant;
        p.window = t->number;
        p.latency = latency_;
        p.frameBefore = t->frame;
        before(p);
        p.press = presses_.size();
        presses_.push_back({t->at, t->at, true, variant, tapOn()});
        line("mouse down " + pointWords(t->at));
        look(Look::pressed, "windows", p.press);
        wait(0.02);
        line("mouse drag " + pointWords(t->at + Point{range(10, 40), range(10, 40)}));
        if (chance(2)) {
            setup(pick(kSetups.size()), true);
            p.displayChange = true;
        }
        if (chance(2)) {
            p.callsBefore = look(Look::probe, "calls");
            p.followedTo = somewhere();
            p.followSeconds = range(0.3, 0.7);
            line("mouse drag " + pointWords(p.followedTo) + " over " + num(p.followSeconds));
            elapsed_ += p.followSeconds;
            p.callsAfter = look(Look::probe, "calls");
            wait(0.05 + 2 * latency_ / 1000.0);
            p.followed = look(Look::probe, "windows");
        }
        Point up = somewhere();
        std::vector<Rect> room;
        for (const auto& v : visibleFrames(displays_))
            if (v.width() >= t->frame.width() && v.height() >= t->frame.height()) room.push_back(v);
        if (!room.empty() && (wholly || !chance(5))) {
            // Wholly inside a visible frame, or sticking out of one edge.
            const Rect v = room[pick(room.size())];
            const Size s = t->frame.size;
            Point origin{range(v.minX(), v.maxX() - s.width), range(v.minY(), v.maxY() - s.height)};
            const double out = range(0.1, 0.4);
            switch (wholly ? 4 : pick(6)) {
                case 0: origin.x = v.minX() - out * s.width; break;
                case 1: origin.x = v.maxX() - (1 - out) * s.width; break;
                case 2: origin.y = v.minY() - out * s.height; break;
                case 3: origin.y = v.maxY() - (1 - out) * s.height; break;
                default: break;
            }
            up = t->at + (origin - t->frame.origin);
        }
        line("mouse drag " + pointWords(up));
        wait(0.02);
        line("mouse up " + pointWords(up));
        presses_[p.press].up = up;
        lastDrop_ = up;
        waitForTheWriter();
        look(Look::dropped, "windows", p.press);
        p.prefsDropped = look(Look::dropped, "prefs", p.press);
        p.displays = displays_;
        if (settle) {
            wait(kSettle);
            after(p);
        }
        probes_.push_back(p);
        return true;
    }

    // A resize from the bottom-right edge, maybe over a display change.
    void resizeProbe() {
        ensureOpen();
        if (chance(2)) closeDownTo(1);
        const auto t = settledWindow([](const Rect& f) { return Point{f.maxX() - 5, f.maxY() - 5}; });
        if (!t) return;
        const Rect& f = t->frame;
        const double dx = std::min(range(-60, 240), 700 - f.width());
        const double dy = dx * f.height() / f.width();
        const double width = std::max(kNarrowestSized, f.width() + dx);
        Probe p;
        p.kind = Probe::Kind::resize;
        p.variant = "plain";
        p.window = t->number;
        p.frameBefore = f;
        p.made = Rect(f.minX(), f.minY(), width, width * f.height() / f.width());
        before(p);
        line("mouse down " + pointWords(t->at));
        wait(0.02);
        line("mouse drag " + pointWords(t->at + Point{dx / 2, dy / 2}));
        if (chance(2)) {
            setup(pick(kSetups.size()), true);
            p.displayChange = true;
            p.variant = "a display change pending";
            wait(range(0.1, 1.0));
        }
        line("mouse drag " + pointWords(t->at + Point{dx, dy}));
        wait(0.02);
        line("mouse up " + pointWords(t->at + Point{dx, dy}));
        remembersASize_ = true;
        wait(kSettle);
        after(p);
        probes_.push_back(p);
    }

    // "Bring PiP Here" with one window: while it opens, onto a display
    // smaller than the window, or anywhere.
    void bringHereProbe() {
        Probe p;
        p.kind = Probe::Kind::bringHere;
        const std::size_t v = pick(3);
        if (v == 0) {
            p.variant = "during an opening";
            closeDownTo(0);
            before(p);
            p.window = open(std::nullopt, true);
            wait(range(0, 0.6));
        } else {
            closeDownTo(1);
            ensureOpen();
            if (v == 1) {
                p.variant = "onto a small display";
                if (displays_.size() != kSetups[kWithSmall].size() ||
                    !std::equal(displays_.begin(), displays_.end(), kSetups[kWithSmall].begin(),
                                [](const Display& a, const Display& b) { return a.frame == b.frame; })) {
                    setup(kWithSmall, true);
                    wait(kBeforeProbe);
                }
            } else {
                p.variant = "anywhere";
            }
            p.window = open_.front().number;
            before(p);
        }
        p.pointer = v == 1 ? somewhereOn(displaySpace(kSmall.visible)) : somewhere();
        line("mouse move " + pointWords(p.pointer));
        line("menu choose \"Bring PiP Here\"");
        wait(kSettle);
        after(p);
        const auto* w = openWindow(p.window);
        p.sizesFree = w && !w->metRefusal;
        probes_.push_back(p);
    }

    // Two windows meet an agent that refuses sizes while a size is
    // remembered; then a glide that would size one of them: "Bring PiP
    // Here", or the way back to a setup that keeps a place and a size.
    void refusalProbe() {
        if (!remembersASize_) {
            resizeProbe();
            wait(kBeforeProbe);
        }
        closeDownTo(1);
        ensureOpen();
        const std::size_t home = setup_;
        dragProbe(true, "plain");
        setup((home + 1 + pick(kSetups.size() - 1)) % kSetups.size(), true);
        wait(kBeforeProbe);
        if (sizesFree_) sizes(false);
        closeDownTo(0);
        Probe p;
        p.kind = Probe::Kind::refusals;
        before(p);
        open(std::nullopt, true);
        wait(kBeforeProbe);
        open(std::nullopt, true);
        wait(kBeforeProbe);
        // With the second gone, the glide is the first window's.
        close(1);
        if (chance(2)) {
            line("mouse move " + pointWords(somewhere()));
            line("menu choose \"Bring PiP Here\"");
        } else {
            setup(home, true);
        }
        wait(kSettle);
        after(p);
        probes_.push_back(p);
    }

    // The agent moves or resizes a window on its own right after a drop;
    // then the user drags it from where it really is.
    void agentMoveProbe() {
        closeDownTo(1);
        ensureOpen();
        if (!chance(3)) windowNumbers(false);
        if (!dragProbe(false, "before the agent moves it", std::nullopt, true)) return;
        const Probe& dropped = probes_.back();
        const int number = dropped.window;
        wait(range(0, 0.35));
        if (chance(2)) {
            const Size s = dropped.frameBefore.size;
            const Rect v = displaySpace(displays_.front().visible);
            line("pip move " + std::to_string(number) + " " + num(range(v.minX(), v.maxX() - s.width)) + " " +
                 num(range(v.minY(), v.maxY() - s.height)));
        } else {
            const double width = range(200, 480);
            line("pip resize " + std::to_string(number) + " " + num(width) + " " + num(width * 9 / 16));
        }
        wait(range(0.3, 1.5));
        dragProbe(true, "after the agent moved it", number);
    }

    std::mt19937 rng_;
    std::string text_;
    std::vector<Print> looks_;
    std::vector<Press> presses_;
    std::vector<Display> displays_;
    std::vector<Opened> open_;
    std::vector<Rect> opened_;
    std::vector<Probe> probes_;
    std::optional<Point> lastDrop_;
    std::optional<Rect> lastFrom_;
    bool trusted_ = true;
    // Seconds of waiting written so far, and when the permission last came
    // back: calls to a slow agent only add to them.
    double elapsed_ = 0;
    double trustedAt_ = -10;
    bool windowNumbers_ = true;
    bool sizesFree_ = true;
    bool remembersASize_ = false;
    std::size_t setup_ = 0;
    int latency_ = 0;
    std::size_t refusable_ = 0;
};

// ---------------------------------------------------------------------------
// The checks

struct Failure {
    std::string rule;
    std::string text;
};
using Failures = std::vector<Failure>;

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

std::string at(std::size_t print) { return "print " + std::to_string(print + 1) + ": "; }

std::string pointText(const std::optional<Point>& p) { return p ? "[" + pointWords(*p) + "]" : "nothing"; }

// The largest share of a window that any visible frame could hold.
double roomFor(Size s, const std::vector<Rect>& visible) {
    double best = 0;
    for (const auto& v : visible)
        best = std::max(best, std::min(s.width, v.width()) * std::min(s.height, v.height()) / (s.width * s.height));
    return best;
}

// Whether the last thing that placed a window was "Bring PiP Here" onto a
// display too small for it, whose agent refused the size: it stays centred
// there.
bool leftWhereBroughtTooLarge(const json* logPrint) {
    if (!logPrint) return false;
    const auto& lines = (*logPrint)["lines"];
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string line = it->get<std::string>();
        if (line.find("could not be made smaller than the display") != std::string::npos) return true;
        for (const char* placing : {"drag ended", "resize ended", "displays changed", "glides into"})
            if (line.find(placing) != std::string::npos) return false;
    }
    return false;
}

// Every open window at least half inside a visible frame, unless the user
// made it too big for that, or brought it to a display too small for it.
void onScreen(const json& windowsPrint, const std::vector<Display>& displays, const std::string& where,
              Failures& failures, const json* logPrint = nullptr) {
    const auto visible = visibleFrames(displays);
    const bool brought = leftWhereBroughtTooLarge(logPrint);
    for (const auto& w : windowsPrint["windows"]) {
        if (!w["open"].get<bool>() || brought) continue;
        const Rect frame = rectOf(w["frame"]);
        if (bestShare(frame, visible) < 0.5 && roomFor(frame.size, visible) >= 0.5)
            failures.push_back({"on screen", where + "window " + w["n"].dump() + " is left at " + w["frame"].dump() +
                                                 ", less than half inside every visible frame"});
    }
}

// What is stored (last centre, the setup's centre, and with a size the last
// size and the setup's size) is this frame.
bool storesHold(const json& prefs, const std::string& key, const Rect& frame, bool withSize) {
    const Point c = frame.center();
    const auto last = pairOf(prefValue(prefs, "lastCenter"));
    const auto setup = pairOf(setupValue(prefs, "centersByDisplaySetup", key));
    if (!last || !near(*last, c) || !setup || !near(*setup, c)) return false;
    if (!withSize) return true;
    const auto size = sizeOf(pairOf(prefValue(prefs, "lastSize")));
    const auto setupSize = sizeOf(pairOf(setupValue(prefs, "sizesByDisplaySetup", key)));
    return size && near(*size, frame.size) && setupSize && near(*setupSize, frame.size);
}

std::string storedText(const json& prefs, const std::string& key) {
    return "lastCenter " + pointText(pairOf(prefValue(prefs, "lastCenter"))) + ", the setup's centre " +
           pointText(pairOf(setupValue(prefs, "centersByDisplaySetup", key))) + ", lastSize " +
           pointText(pairOf(prefValue(prefs, "lastSize"))) + ", the setup's size " +
           pointText(pairOf(setupValue(prefs, "sizesByDisplaySetup", key)));
}

void checkOpening(const Probe& p, const std::vector<json>& prints, Failures& failures) {
    const std::string rule = "placed: " + p.variant;
    const std::string who = "window " + std::to_string(p.window) + " (opened " + p.variant + ")";
    const json& prefs = prints[p.prefsBefore];
    const std::string key = setupKey(p.displays);
    const auto r = remembered(prefs, key);
    const bool soft = boolPref(prefs, "softOpening");
    const auto lines = messages(prints[p.logAfter], prints[p.logBefore]["lines"].size());

    std::size_t announced = 0;
    std::optional<std::size_t> opening;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto f = rectAfter(lines[i], "PiP opened at "); f && sameRect(*f, p.final)) ++announced;
        if (const auto f = rectAfter(lines[i], "opening: final "); f && sameRect(*f, p.final)) opening = i;
    }
    // Soft opening off and nothing remembered: the system's opening stays.
    const bool placed = r.centre || soft;
    if (placed && announced != 1)
        failures.push_back(
            {rule, at(p.logAfter) + who + " has " + std::to_string(announced) + " \"PiP opened at\" lines, not one"});

    const auto w = windowNumbered(prints[p.windowsAfter], p.window);
    if (!w || !(*w)["open"].get<bool>()) return;
    const Rect frame = rectOf((*w)["frame"]);
    Rect expected = p.final;
    if (r.centre) {
        const auto visible = visibleFrames(p.displays);
        const Rect& chosen = chosenFrame(*r.centre, visible);
        const Size size = r.size && p.sizesFree ? fitted(r.size->width, p.final.size, chosen) : p.final.size;
        expected = Rect(keptInside(centredOn(*r.centre, size), chosen), size);
    }
    // Shown within 8 points of its place, and that within 8 of the target: left as it is.
    const bool nothingToDo = opening && std::find(lines.begin() + static_cast<std::ptrdiff_t>(*opening), lines.end(),
                                                  "opening: nothing to do") != lines.end();
    const double tolerance = nothingToDo && expected.size == p.final.size ? 16 : 0.01;
    if (placed && (!near(frame.center(), expected.center(), tolerance) || !near(frame.size, expected.size)))
        failures.push_back({rule, at(p.windowsAfter) + who + " ends at " + rectText(frame) + ", not at " +
                                      rectText(expected) + " (recalled centre " + pointText(r.centre) + ")"});

    // The take-over follows the opening window: the window server shows it
    // on its way from `from` to its final frame.
    if (!opening) return;
    for (std::size_t i = *opening + 1; i < lines.size(); ++i) {
        if (lines[i].rfind("opening: final ", 0) == 0) break;
        const auto shown = rectAfter(lines[i], "opening: took over at ");
        if (!shown) continue;
        const Rect to = p.from.value_or(p.final);
        const double d[4] = {to.minX() - p.final.minX(), to.minY() - p.final.minY(), to.width() - p.final.width(),
                             to.height() - p.final.height()};
        const double s[4] = {shown->minX() - p.final.minX(), shown->minY() - p.final.minY(),
                             shown->width() - p.final.width(), shown->height() - p.final.height()};
        double dd = 0, sd = 0;
        for (int k = 0; k < 4; ++k) {
            dd += d[k] * d[k];
            sd += s[k] * d[k];
        }
        const double remaining = dd > 0 ? std::clamp(sd / dd, 0.0, 1.0) : 0;
        bool own = true;
        for (int k = 0; k < 4; ++k) own = own && near(s[k], remaining * d[k], 0.05);
        if (!own)
            failures.push_back({"opening follows its own window", at(p.logAfter) + who + " was taken over at " +
                                                                      rectText(*shown) + ", not on its own way from " +
                                                                      rectText(to) + " to " + rectText(p.final)});
        break;
    }
}

void checkDrag(const Probe& p, const std::vector<json>& prints, const Session& session, Failures& failures) {
    const Press& press = session.presses()[p.press];
    const std::size_t pressedPrint = [&] {
        for (std::size_t i = 0; i < session.looks().size(); ++i)
            if (session.looks()[i].look == Look::pressed && session.looks()[i].press == p.press) return i;
        return kNone;
    }();
    const auto pressed = pressedWindow(prints[pressedPrint]["windows"], press.down);
    if (!press.tapOn || !pressed || (*pressed)["n"].get<int>() != p.window) return;
    const Rect pressFrame = rectOf((*pressed)["frame"]);
    // Drags before an opening or before the agent moves the window are
    // plain drags; the one after is the user meeting the agent's own move.
    const std::string change = (p.variant == "after the agent moved it" ? ": " + p.variant : "") +
                               (p.displayChange ? " (a display change mid-drag)" : "");
    const std::string who = "window " + std::to_string(p.window) + change;

    if (p.followed != kNone) {
        const std::string rule = "drag follows" + change;
        const Point expected = pressFrame.origin + (p.followedTo - press.down);
        const auto w = windowNumbered(prints[p.followed], p.window);
        if (w && (*w)["open"].get<bool>() && !near(rectOf((*w)["frame"]).origin, expected))
            failures.push_back({rule, at(p.followed) + who + " is at " + (*w)["frame"].dump() +
                                          " with the pointer at rest, not at " + pointWords(expected)});
        const int writes = prints[p.callsAfter]["accessibilityWrites"].get<int>() -
                           prints[p.callsBefore]["accessibilityWrites"].get<int>();
        // 60 refreshes a second; a slow agent's writer cannot keep up.
        const int least = static_cast<int>(0.8 * 60 * p.followSeconds);
        if (p.latency <= 5 && writes < least)
            failures.push_back({rule, at(p.callsAfter) + who + " was written " + std::to_string(writes) + " times in " +
                                          num(p.followSeconds) + " s of drag, fewer than " + std::to_string(least)});
    }

    const Point moved = press.up - press.down;
    const Rect drop(pressFrame.origin + moved, pressFrame.size);
    // Stored sizes belong to the user's resizes.
    const json& before = prints[p.prefsBefore];
    const json& later = prints[p.prefsAfter != kNone ? p.prefsAfter : p.prefsDropped];
    std::vector<std::pair<std::string, const json*>> sizes{{"lastSize", prefValue(before, "lastSize")}};
    if (const json* d = prefValue(before, "sizesByDisplaySetup"); d && d->is_object())
        for (const auto& [k, v] : d->items()) sizes.push_back({k, &v});
    // A drag at a width the user chose (give or take the agent's rounding)
    // may store that width again, in the window's shape.
    auto atAChosenWidth = [&](Point now) {
        return std::any_of(sizes.begin(), sizes.end(), [&](const auto& chosen) {
            const auto c = pairOf(chosen.second);
            return c && near(now.x, c->x) && near(drop.width(), c->x, 0.5);
        });
    };
    for (const auto& [name, value] : sizes) {
        const auto was = pairOf(value);
        if (!was) continue;
        const auto now = name == "lastSize" ? pairOf(prefValue(later, "lastSize"))
                                            : pairOf(setupValue(later, "sizesByDisplaySetup", name));
        if (!now || (!near(*now, *was) && !atAChosenWidth(*now)))
            failures.push_back({"size kept by a drag" + change, "after print " + std::to_string(p.prefsBefore + 1) +
                                                                    ": " + who + "'s drag changed the stored size " +
                                                                    (name == "lastSize" ? name : "of setup " + name) +
                                                                    " from " + pointText(was) + " to " +
                                                                    pointText(now)});
    }

    if (p.windowsAfter == kNone || std::hypot(moved.x, moved.y) < 5) return;
    // A drop mostly off screen is brought back; one on screen stays.
    if (bestShare(drop, visibleFrames(p.displays)) < 0.5) return;
    const std::string rule = "drop stays" + change;
    const auto w = windowNumbered(prints[p.windowsAfter], p.window);
    if (!w || !(*w)["open"].get<bool>()) return;
    if (!near(rectOf((*w)["frame"]).origin, drop.origin))
        failures.push_back(
            {rule, at(p.windowsAfter) + who + " dropped at " + rectText(drop) + " is left at " + (*w)["frame"].dump()});
    const std::string key = setupKey(p.displays);
    if (!storesHold(prints[p.prefsAfter], key, drop, false))
        failures.push_back({rule, at(p.prefsAfter) + who + " dropped at " + rectText(drop) + ", but " +
                                      storedText(prints[p.prefsAfter], key)});
}

void checkResize(const Probe& p, const std::vector<json>& prints, Failures& failures) {
    if (near(p.made.size, p.frameBefore.size)) return;
    const auto lines = messages(prints[p.logAfter], prints[p.logBefore]["lines"].size());
    if (countLines(lines, "resize ended, PiP placed at ") == 0) return;
    // Made mostly off screen, it is brought back.
    if (bestShare(p.made, visibleFrames(p.displays)) < 0.5) return;
    const auto w = windowNumbered(prints[p.windowsAfter], p.window);
    if (!w || !(*w)["open"].get<bool>()) return;
    const Rect frame = rectOf((*w)["frame"]);
    const std::string key = setupKey(p.displays);
    const json& prefs = prints[p.prefsAfter];
    if (!storesHold(prefs, key, p.made, true) && !storesHold(prefs, key, frame, true))
        failures.push_back({"resize stored: " + p.variant, at(p.prefsAfter) + "window " + std::to_string(p.window) +
                                                               " resized to " + rectText(p.made) + " stays at " +
                                                               rectText(frame) + ", but " + storedText(prefs, key)});
}

void checkBringHere(const Probe& p, const std::vector<json>& prints, Failures& failures) {
    const auto lines = messages(prints[p.logAfter], prints[p.logBefore]["lines"].size());
    if (countLines(lines, "PiP brought here, placed at ") == 0) return;
    const auto w = windowNumbered(prints[p.windowsAfter], p.window);
    if (!w || !(*w)["open"].get<bool>()) return;
    const Rect frame = rectOf((*w)["frame"]);
    const std::string who = "window " + std::to_string(p.window) + " brought here " + p.variant;
    const std::string key = setupKey(p.displays);
    const json& prefs = prints[p.prefsAfter];
    if (!storesHold(prefs, key, frame, false))
        failures.push_back(
            {"bring here stores where it stays: " + p.variant,
             at(p.prefsAfter) + who + " stays at " + rectText(frame) + ", but " + storedText(prefs, key)});

    const auto full = fullFrames(p.displays);
    const auto visible = visibleFrames(p.displays);
    std::size_t to = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < full.size(); ++i) {
        const double dx = std::max({full[i].minX() - p.pointer.x, 0.0, p.pointer.x - full[i].maxX()});
        const double dy = std::max({full[i].minY() - p.pointer.y, 0.0, p.pointer.y - full[i].maxY()});
        if (std::hypot(dx, dy) < nearest) {
            nearest = std::hypot(dx, dy);
            to = i;
        }
    }
    const Rect& v = visible[to];
    const std::string rule = "bring here on screen: " + p.variant;
    if (p.sizesFree) {
        if (bestShare(frame, visible) < 0.5)
            failures.push_back({rule, at(p.windowsAfter) + who + " is left at " + rectText(frame) +
                                          ", less than half inside every visible frame"});
        if (frame.width() > v.width() + 0.01 || frame.height() > v.height() + 0.01)
            failures.push_back({rule, at(p.windowsAfter) + who + " at " + rectText(frame) +
                                          " is not fitted to the visible frame " + rectText(v)});
        return;
    }
    // The agent refuses sizes: a window larger than the display is centred on it.
    const Rect& f = full[to];
    const bool wide = frame.width() > v.width() + 0.01;
    const bool tall = frame.height() > v.height() + 0.01;
    if ((wide && !near(frame.midX(), v.midX(), 0.5) && !near(frame.midX(), f.midX(), 0.5)) ||
        (tall && !near(frame.midY(), v.midY(), 0.5) && !near(frame.midY(), f.midY(), 0.5)))
        failures.push_back({rule, at(p.windowsAfter) + who + " at " + rectText(frame) +
                                      ", too large for it, is not centred on the display " + rectText(f)});
}

// Checks one session's output; the failures, each under its rule.
Failures check(const Session& session, const std::vector<json>& prints) {
    Failures failures;
    const auto& looks = session.looks();
    if (prints.size() != looks.size())
        return {
            {"replay", "expected " + std::to_string(looks.size()) + " prints, got " + std::to_string(prints.size())}};
    std::optional<json> pressed;
    Rect pressedFrame;
    std::optional<int> clicksBefore;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const auto& [look, what, pressIndex, peeked] = looks[i];
        const json& p = prints[i];
        const Press* press = pressIndex < session.presses().size() ? &session.presses()[pressIndex] : nullptr;
        switch (look) {
            case Look::peek:
                if (peeked && *peeked != p)
                    failures.push_back(
                        {"replay", at(i) + "the generator saw " + peeked->dump() + ", the run shows " + p.dump()});
                break;
            case Look::probe: break;
            case Look::clickedBefore: clicksBefore = p["clicks"].get<int>(); break;
            case Look::pressed:
                pressed = pressedWindow(p["windows"], press->down);
                if (pressed) pressedFrame = rectOf((*pressed)["frame"]);
                break;
            case Look::dropped: {
                const Point moved = press->up - press->down;
                // A drag short of the threshold is a click; one that took a
                // window must leave it where the pointer left it.
                if (!press->drag || !press->tapOn || !pressed || std::hypot(moved.x, moved.y) < 5) break;
                const Point expected = pressedFrame.origin + moved;
                const std::string rule = "dropped" + (press->probe.empty() ? "" : ": " + press->probe);
                if (what == "windows") {
                    for (const auto& w : p["windows"]) {
                        if (w["n"] != (*pressed)["n"] || !w["open"].get<bool>()) continue;
                        if (!near(rectOf(w["frame"]).origin, expected))
                            failures.push_back({rule, at(i) + "window " + w["n"].dump() + " was dropped at " +
                                                          w["frame"].dump() + ", not at " + pointWords(expected)});
                    }
                } else {
                    const Point centre = expected + Point{pressedFrame.width() / 2, pressedFrame.height() / 2};
                    const auto last = pairOf(prefValue(p, "lastCenter"));
                    if (!last || !near(*last, centre))
                        failures.push_back({rule, at(i) + "lastCenter is not the drop's centre " + pointWords(centre)});
                }
                break;
            }
            case Look::clickedAfter:
                if (pressed && clicksBefore && p["clicks"].get<int>() != *clicksBefore + 1)
                    failures.push_back(
                        {"click", at(i) + "a click on window " + (*pressed)["n"].dump() + " did not reach the agent"});
                clicksBefore.reset();
                break;
            case Look::final:
                if (what == "windows") {
                    const bool logFollows = i + 2 < prints.size() && prints[i + 2]["print"] == "log";
                    onScreen(p, session.displays(), at(i), failures, logFollows ? &prints[i + 2] : nullptr);
                } else if (what == "prefs") {
                    const json& prefs = p["value"];
                    if (const auto last = prefs.find("lastCenter"); last != prefs.end())
                        for (const auto& c : *last)
                            if (!c.is_number() || !std::isfinite(c.get<double>()))
                                failures.push_back({"stores", "lastCenter " + last->dump() + " is not finite"});
                    if (const auto setups = prefs.find("centersByDisplaySetup"); setups != prefs.end()) {
                        if (setups->size() > 16) failures.push_back({"stores", "more than 16 setups kept"});
                        for (const auto& [key, c] : setups->items()) {
                            const Point centre{c[0].get<double>(), c[1].get<double>()};
                            if (!std::isfinite(centre.x) || !std::isfinite(centre.y) ||
                                !onDisplays(centre, setupDisplays(key)))
                                failures.push_back(
                                    {"stores", "setup " + key + " keeps " + c.dump() + ", off its displays"});
                        }
                    }
                } else {
                    const auto lines = messages(p);
                    // A refusal is final for its window.
                    const std::size_t refused = countLines(lines, "could not be set");
                    if (refused > session.refusable())
                        failures.push_back({"size refused once per window",
                                            at(i) + std::to_string(refused) + " \"could not be set\" lines for " +
                                                std::to_string(session.refusable()) +
                                                " windows open while the agent refused sizes"});
                    for (std::size_t n = 0; n < session.opened().size(); ++n) {
                        const Rect& f = session.opened()[n];
                        const auto announced = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                            const auto r = rectAfter(l, "PiP opened at ");
                            return r && sameRect(*r, f);
                        });
                        if (announced > 1)
                            failures.push_back({"opened once", at(i) + "window " + std::to_string(n + 1) +
                                                                   " is announced " + std::to_string(announced) +
                                                                   " times by \"PiP opened at\""});
                    }
                }
                break;
        }
    }
    for (const auto& probe : session.probes()) {
        if (probe.windowsAfter != kNone)
            onScreen(prints[probe.windowsAfter], probe.displays, at(probe.windowsAfter), failures,
                     &prints[probe.logAfter]);
        switch (probe.kind) {
            case Probe::Kind::opening: checkOpening(probe, prints, failures); break;
            case Probe::Kind::drag: checkDrag(probe, prints, session, failures); break;
            case Probe::Kind::resize: checkResize(probe, prints, failures); break;
            case Probe::Kind::bringHere: checkBringHere(probe, prints, failures); break;
            case Probe::Kind::refusals: {
                // Two new windows, each refused at most once.
                const auto lines = messages(prints[probe.logAfter], prints[probe.logBefore]["lines"].size());
                if (const auto refused = countLines(lines, "could not be set"); refused > 2)
                    failures.push_back(
                        {"size refused once per window",
                         at(probe.logAfter) + std::to_string(refused) + " \"could not be set\" lines for two windows"});
                break;
            }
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
    // Each rule's failing sessions: how many, the first (shown whole) and
    // the one with the shortest script (the easiest to replay).
    struct Broken {
        unsigned count = 0;
        unsigned first = 0;
        unsigned shortest = 0;
        std::size_t lines = 0;
    };
    std::map<std::string, Broken> broken;
    std::set<unsigned> shown;
    for (unsigned n = 0; n < sessions; ++n) {
        Session session(seed + n);
        std::string script;
        Failures failures;
        try {
            script = session.script();
            const Played played = play(script);
            if (!played.error.empty()) failures.push_back({"stopped", played.error});
            const auto found = check(session, played.prints);
            failures.insert(failures.end(), found.begin(), found.end());
        } catch (const std::exception& e) {
            failures.push_back({"stopped", e.what()});
        }
        if (failures.empty()) continue;
        const auto lines = static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n'));
        bool first = false;
        std::set<std::string> rules;
        for (const auto& f : failures) rules.insert(f.rule);
        for (const auto& rule : rules) {
            Broken& b = broken[rule];
            if (b.count++ == 0) {
                first = true;
                b.first = seed + n;
            }
            if (b.lines == 0 || lines < b.lines) {
                b.shortest = seed + n;
                b.lines = lines;
            }
        }
        if (!first || !shown.insert(seed + n).second) continue;
        std::string all;
        for (const auto& f : failures) all += "  [" + f.rule + "] " + f.text + "\n";
        ADD_FAILURE() << "session " << n << " (FLOATMERE_SESSION_SEED=" << seed + n << " FLOATMERE_SESSIONS=1):\n"
                      << all << "script:\n"
                      << script;
    }
    std::ostringstream summary;
    for (const auto& [rule, b] : broken)
        summary << "  " << rule << ": " << b.count << " of " << sessions << " sessions, first seed " << b.first
                << ", shortest seed " << b.shortest << " (" << b.lines << " lines)\n";
    std::cout << "random sessions from seed " << seed << ", " << sessions << " played\n" << summary.str();
    EXPECT_TRUE(broken.empty()) << "rules broken:\n" << summary.str();
}

}  // namespace
