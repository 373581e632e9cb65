#pragma once
// Free dragging: an active event tap withholds a left press inside a PiP
// window and moves the window itself, so that the agent never snaps it to a
// corner. Presses that turn out to be clicks are replayed. The callback never
// waits for the agent on a drag: docs/architecture.md, "The pointer never
// waits for the agent".
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/core/platform.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/pip_holder.hpp"
#include "app/placement/placement.hpp"

namespace floatmere {

class DragController {
public:
    struct Pending {
        PiPWindow window;
        Point pressLocation;
        std::unique_ptr<Event> pressEvent;  // owned copy, kept for the replay
    };
    struct Dragging {
        PiPWindow window;
        Point grabOffset;                           // pointer offset inside the window, constant for the drag
        Point target;                               // where the last drag event puts the window
        bool waiting = false;                       // `target` waits for the next refresh
        bool refreshUsed = false;                   // a place went to the writer since the last refresh
        bool onMainThread = false;                  // the places are written on the main thread, at each refresh
        std::shared_ptr<Timer> refreshes;           // the display's refresh
        std::shared_ptr<Timer> fallback = nullptr;  // writes a waiting place the display does not
        double lastWrite = kDistantPast;
    };
    struct Idle {};
    using State = std::variant<Idle, Pending, Dragging>;

    // Put into the user-data field of every event the controller posts, so
    // that its own replays pass the tap untouched.
    static constexpr std::int64_t kOwnEventMarker = 0x466C6D72;  // "Flmr"
    static constexpr double kDragThreshold = 4;
    static constexpr double kEdgeBand = 12;
    // A display that stops refreshing during a drag (unplugged, asleep, or
    // none to pace by) does not hold the window back: a place never waits
    // longer than this after the last write.
    static constexpr double kLongestWithoutRefresh = 0.05;
    // How long after the release of a resize the window is left to settle
    // before its frame is read back.
    static constexpr double kResizeSettleTime = 0.5;
    // A hidden default: the drag's places are written on the main thread at
    // each refresh of the display instead of by the writer off it, so that
    // one session on a Mac can compare the two (docs/macos.md).
    static constexpr const char* kDragWritesOnMainThread = "dragWritesOnMainThread";

    DragController(const Platform& platform, AgentWindows& windows, PiPHolder& holder, PermissionGate& permission,
                   Placement& placement, Log& log);
    // The tap stays installed but is switched off: its callback must never
    // reach a controller that is gone.
    ~DragController();
    DragController(const DragController&) = delete;
    DragController& operator=(const DragController&) = delete;

    // Creates and installs the tap; true when a tap exists afterwards.
    bool start();
    // The tap callback's logic: the event to let it pass, or null to swallow it.
    Event* handle(EventType type, Event& event);

    // Free dragging: presses on a PiP window are withheld only while it is on.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    const State& state() const { return state_; }
    bool hasTap() const { return tap_ != nullptr; }

private:
    void tapDisabled();
    // The permission is back: the tap left off runs again.
    bool permissionBack();
    Event* press(Event& event);
    // A press let through with free dragging off.
    Event* passedPress(Event& event);
    Event* drag(Event& event);
    Event* release(Event& event);
    // One refresh of the display while dragging: the place that waited, if any.
    void refresh();
    // The display's refresh for the drag, from the displays as they are now.
    std::shared_ptr<Timer> followRefreshes();
    // A display change ends every refresh source: the drag takes a new one.
    void displaysChanged();
    // The place waits for the next refresh, or at most until the fallback.
    void waitForRefresh(Dragging& dragging);
    // Writes the waiting place unless a refresh wrote since `after`.
    void fallback(Timer& timer, double after);
    // Hands the latest place to the writer.
    void write(Dragging& dragging);
    // Posts a marked copy into the session; a copy that cannot be made is not posted.
    void replay(const Event& event);
    // The release of a press on a window's edge band has passed to the
    // agent: once the window has settled, its frame is read back once, and
    // a new size is remembered with its centre.
    void resizeReleased();
    // The frame a drag's window took, read back after its last place.
    void dropped(const std::optional<Rect>& frame);
    void resizeSettled(Timer& timer, const PiPWindow& window);
    // Every change of state goes through here: the holder tells the rest
    // of the application whether the user holds a window.
    void enter(State state);
    static void stopTimers(const Dragging& dragging);
    // Less than half of it inside every visible frame.
    bool mostlyOffScreen(const Rect& frame) const;

    Clock& clock_;
    Events& events_;
    Screens& screens_;
    AgentWindows& windows_;
    PiPHolder& holder_;
    PermissionGate& permission_;
    Placement& placement_;
    Log& log_;
    const PreferencesDomain& defaults_;

    bool enabled_ = true;
    EventTapRef tap_;
    Subscription permissionWait_;  // while the tap is left off
    Subscription displays_;
    State state_;
    // The window whose edge band the last press passed to the agent, until
    // that press's release; then the wait for the window to settle.
    std::optional<PiPWindow> resizing_;
    std::shared_ptr<Timer> resizeSettle_;
    // Held while the controller lives: a frame read back later finds it gone.
    std::shared_ptr<DragController*> self_ = std::make_shared<DragController*>(this);
};

}  // namespace floatmere
