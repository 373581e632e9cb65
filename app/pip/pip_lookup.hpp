#pragma once
// Finding the system PiP agent, reading its windows' frames and naming the PiP
// window under a point. Nothing is cached here: the agent can quit and start
// again under a new process id at any time. What each read and each own move
// shows is told to the listeners, which may keep it.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/log.hpp"
#include "app/core/platform.hpp"
#include "app/pip/pip_activity.hpp"

namespace floatmere {

inline constexpr const char* kPiPAgentBundleIdentifier = "com.apple.PIPAgent";

// One window of the agent as found at lookup time.
struct PiPWindow {
    AXElementRef element;
    Rect frame;  // snapshot at lookup time
};

class PiPLookup {
public:
    // Told, on the main thread, what the application learns about the
    // agent's windows as it reads and moves them.
    class Listener {
    public:
        virtual ~Listener() = default;
        // A window's position, its size or both, as read, or as the
        // application itself just moved it (`ownMove`).
        virtual void frameLearned(const AXElementRef& window, const std::optional<Point>& origin,
                                  const std::optional<Size>& size, bool ownMove) = 0;
        // A read of the window failed with `status`.
        virtual void frameUnread(const AXElementRef& window, AXError status) = 0;
        // Every window that the agent process `pid` has now.
        virtual void windowsListed(std::int32_t pid, const std::vector<AXElementRef>& windows) = 0;
    };

    // A PiP window is wider and taller than these; anything narrower is a
    // control or a shadow of the agent's.
    static constexpr double kMinimumWidth = 60;
    static constexpr double kMinimumHeight = 40;

    PiPLookup(const Workspace& workspace, Accessibility& accessibility, PiPActivity& activity, Log& log)
        : workspace_(workspace), accessibility_(accessibility), activity_(activity), log_(log) {}
    PiPLookup(const PiPLookup&) = delete;
    PiPLookup& operator=(const PiPLookup&) = delete;

    // Until the subscription ends.
    Subscription listen(Listener& listener);

    // Wide and tall enough for a PiP window.
    static bool isPiPFrame(const Rect& frame);
    // The largest of the windows of process `owner` in a window list that is
    // wider than kMinimumWidth: where the window server shows a PiP window.
    static std::optional<Rect> largestShown(const std::vector<WindowInfo>& windows, std::int32_t owner);

    std::optional<std::int32_t> pipAgentPID() const;
    // Position and size of an element; none when either read fails.
    std::optional<Rect> axFrame(const AXElementRef& element) const;
    // Each half of it alone, in one read; a value of another type reads as zero.
    std::optional<Point> axPosition(const AXElementRef& element) const;
    std::optional<Size> axSize(const AXElementRef& element) const;
    // The agent's first window containing the point (half-open) that is wider
    // than 60 and taller than 40.
    std::optional<PiPWindow> pipWindow(Point at) const;
    // The same among the windows of the agent process `pid`.
    std::optional<PiPWindow> pipWindow(Point at, std::int32_t pid) const;
    // The agent's windows with the frames that could be read, in its list's
    // order; none, without a log line, when the list cannot be read.
    std::optional<std::vector<PiPWindow>> windows(std::int32_t pid) const;
    // The application's own move of a PiP window: stamps the activity's last
    // own move with `now`, then sets the window's top-left corner. Nothing is written when
    // the position value cannot be made; the stamp stays.
    void moveWindow(const AXElementRef& element, Point origin, double now) const;
    // The same, written off the main thread: it returns at once, and a move
    // of the same window not yet begun gives way to this one.
    void moveWindowInBackground(const AXElementRef& element, Point origin, double now) const;
    // Drops the background moves not yet begun and waits for the one under
    // way, so that what follows lands after it.
    void finishBackgroundMoves() const;
    // The application's own resize of a PiP window, its top-left corner
    // kept: stamps the last own move, then sets the window's size. False
    // when the size value cannot be made or the agent does not take it.
    bool resizeWindow(const AXElementRef& element, Size size, double now) const;
    // Whether the agent says the window's size can be set. When it cannot
    // tell, true: the first write then decides.
    bool sizeSettable(const AXElementRef& element) const;
    // The agent's first window, in its window list's order, that is wider
    // than 60 and taller than 40: the PiP window that is open. None, without
    // a log line, when there is none or its windows cannot be read.
    std::optional<PiPWindow> openPiPWindow() const;
    // Every such window, in that order; reads each window's frame.
    std::vector<PiPWindow> openPiPWindows() const;

private:
    // The agent's window list; its failure status otherwise.
    std::optional<std::vector<AXElementRef>> windowList(std::int32_t pid) const;
    // One attribute read, told to nobody.
    std::optional<Point> readPosition(const AXElementRef& element) const;
    std::optional<Size> readSize(const AXElementRef& element) const;
    // Stamps the move and makes its value; none when it cannot be made.
    std::optional<AXAttributeValue> stampMove(const AXElementRef& element, Point origin, double now) const;
    void learned(const AXElementRef& window, const std::optional<Point>& origin, const std::optional<Size>& size,
                 bool ownMove) const;

    const Workspace& workspace_;
    Accessibility& accessibility_;
    PiPActivity& activity_;
    Log& log_;
    std::vector<Listener*> listeners_;
};

}  // namespace floatmere
