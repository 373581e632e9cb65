#pragma once
// The simulated system PiP agent: a process that can start (under a new
// process id each time) and quit, and the PiP windows it shows. Each window
// has an accessibility frame (where the agent says it is) and a shown frame
// (where the window server draws it, which lags behind during the opening
// animation).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/geometry.hpp"
#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimClock;

enum class AttributeFault { none, fails, wrongType };

struct SimWindow {
    int number = 0;  // 1, 2, ... in order of opening over the whole run
    bool open = true;
    std::int32_t pid = 0;  // the agent process that owns it
    Rect frame;            // accessibility frame
    // Opening animation of the shown frame: shown = frame + (1 - ease(p)) * delta.
    double openedAt = 0;
    double duration = 0;
    Rect delta{0, 0, 0, 0};  // from-frame minus final frame, per component
    AttributeFault positionFault = AttributeFault::none;
    AttributeFault sizeFault = AttributeFault::none;
    // What else it tells of itself through accessibility; its frame answers
    // for its position and size.
    std::map<WindowAttribute, WindowValue> attributes;
    // Every frame it was shown at: the window server draws the frame the
    // window has when it composes the screen, so two changes at the same
    // moment (a size and a position written one right after the other)
    // show as one.
    std::vector<Rect> path;
    double changedAt = kDistantPast;  // when the path's last frame was taken
};

class SimAgent {
public:
    using Notify = std::function<void(const SimWindow& window, const std::string& name)>;

    // The system's PiP agent as the workspace lists it.
    static constexpr const char* kBundleIdentifier = "com.apple.PIPAgent";

    explicit SimAgent(const SimClock& clock) : clock_(clock) {}

    // Process life. The agent runs from the start of the run.
    std::optional<std::int32_t> pid() const { return running_ ? std::optional(pid_) : std::nullopt; }
    bool running() const { return running_; }
    std::int32_t start();  // new pid each time
    void quit();           // its windows vanish

    // Where window notifications go (the accessibility layer).
    void setNotify(Notify notify) { notify_ = std::move(notify); }

    // The agent's own actions.
    int open(const Rect& final, const std::optional<Rect>& from, double duration);
    void close(int number);
    void resize(int number, Size size);   // top-left corner kept
    void move(int number, Point origin);  // also used for accessibility writes

    // Windows ever opened, by number (1-based); null when unknown.
    SimWindow* window(int number);
    const SimWindow* window(int number) const;
    const std::vector<SimWindow>& windows() const { return windows_; }
    // Open windows front to back (the newest in front).
    std::vector<const SimWindow*> openWindowsFrontToBack() const;
    // The open window under a point (global display space), front first.
    SimWindow* windowAt(Point p);
    const SimWindow* windowAt(Point p) const;

    // Every window's path starts again from where it is.
    void restartPaths();

    // What the window server shows now; none for a closed window.
    std::optional<Rect> shownFrame(const SimWindow& window) const;

    // Accessibility faults for tests and scenarios.
    bool windowsUnreadable = false;
    // Whether the agent takes size writes through accessibility. `fixed`:
    // every size write fails and the size stays, although asking whether the
    // size can be set says it can, as some applications answer;
    // `declaredFixed`: the answer says so too.
    enum class Sizes { free, fixed, declaredFixed };
    Sizes sizes = Sizes::free;
    // How long, in seconds, each call that reaches the agent through
    // accessibility takes.
    double latency = 0;

private:
    void send(const SimWindow& window, const std::string& name);
    // The window's frame changed: its path takes it.
    void changed(SimWindow& window);

    const SimClock& clock_;
    bool running_ = true;
    std::int32_t pid_ = 412;
    std::vector<SimWindow> windows_;
    Notify notify_;
};

// The window server's ease-in-out curve for the opening animation.
double easeInOut(double p);

}  // namespace floatmere::sim
