#include "app/drag/drag_controller.hpp"

#include <cmath>
#include <utility>

#include "app/core/log_format.hpp"
#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

constexpr std::uint64_t kEventMask = eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::leftMouseUp) |
                                     eventMaskBit(EventType::leftMouseDragged);
static_assert(kEventMask == 0x46);

// The tap's callback: the controller comes as user info, not owned.
Event* tapCallback(EventType type, Event& event, void* userInfo) {
    return static_cast<DragController*>(userInfo)->handle(type, event);
}

}  // namespace

DragController::DragController(const Platform& platform, AgentWindows& windows, PiPHolder& holder,
                               PermissionGate& permission, Placement& placement, Log& log)
    : clock_(platform.clock),
      events_(platform.events),
      screens_(platform.screens),
      windows_(windows),
      holder_(holder),
      permission_(permission),
      placement_(placement),
      log_(log),
      defaults_(platform.preferences.standard()),
      displays_(screens_.observeChanges([this] { displaysChanged(); })) {}

DragController::~DragController() {
    if (resizeSettle_) {
        resizeSettle_->invalidate();
        holder_.resizeSettling(false);
    }
    if (const auto* dragging = std::get_if<Dragging>(&state_)) stopTimers(*dragging);
    if (tap_) events_.enableTap(tap_, false);
}

bool DragController::start() {
    if (tap_) return true;
    // Where the events have been routed to their windows, so that they name
    // the window under the pointer (see docs/macos.md).
    tap_ = events_.createTap(EventTapLocation::annotatedSession, kEventMask, &tapCallback, this);
    if (!tap_) {
        log_.write("could not create event tap (Accessibility permission missing?)");
        return false;
    }
    events_.addTapToMainRunLoop(tap_);
    events_.enableTap(tap_, true);
    log_.write("event tap active");
    return true;
}

Event* DragController::handle(EventType type, Event& event) {
    // What passes whatever the event carries is let go first, before any of
    // its fields is read: most of the session's events are drags and releases
    // with no press withheld.
    const bool idle = std::holds_alternative<Idle>(state_);
    switch (type) {
        case EventType::leftMouseDown:
            // A press while pending or dragging means a release was lost; the
            // drag goes on until the next release.
            if (!idle) return &event;
            if (!enabled_) return passedPress(event);
            break;
        case EventType::leftMouseDragged:
            if (idle) return &event;
            break;
        case EventType::leftMouseUp:
            if (idle) {
                const Log::Deferral deferral(log_);
                // A press that went on to the agent ends here.
                if (resizing_) resizeReleased();
                holder_.buttonReleased();
                return &event;
            }
            break;
        case EventType::tapDisabledByTimeout:
        case EventType::tapDisabledByUserInput: {
            const Log::Deferral deferral(log_);
            tapDisabled();
            return &event;
        }
        default: return &event;
    }
    // Our own replays go through untouched.
    if (event.userData() == kOwnEventMarker) return &event;
    // Whatever this event has written to the log waits for the callback to return.
    const Log::Deferral deferral(log_);
    switch (type) {
        case EventType::leftMouseDown: return press(event);
        case EventType::leftMouseDragged: return drag(event);
        default: return release(event);
    }
}

// An active tap switched back on while the Accessibility permission is gone
// holds every event of the session and freezes the desktop, so the tap stays
// off until the permission is back.
void DragController::tapDisabled() {
    if (permission_.granted()) {
        if (tap_) events_.enableTap(tap_, true);
        permissionWait_.reset();
        log_.write("event tap was disabled by the system, re-enabled");
        return;
    }
    log_.write("event tap was disabled by the system; Accessibility permission missing, left off");
    // The rest of this press never reaches us: a held press is dropped and a
    // drag ends where the window last went, with nothing stored.
    enter(Idle{});
    holder_.userLetGo();
    if (tap_) permissionWait_ = permission_.whenGranted([this] { return permissionBack(); });
}

bool DragController::permissionBack() {
    permissionWait_.reset();
    events_.enableTap(tap_, true);
    log_.write("event tap re-enabled");
    return true;
}

Event* DragController::press(Event& event) {
    const Point location = event.location();
    resizing_.reset();
    auto window = windows_.windowAt(location, event.windowUnderPointer());
    if (!window) return &event;
    if (!window->frame.insetBy(kEdgeBand, kEdgeBand).contains(location)) {
        log_.write("press on PiP edge -> resize, passing through");
        holder_.pressPassedOn();
        resizing_ = std::move(*window);
        return &event;
    }
    // Without a copy the press could not be replayed as a click: leave it to the agent.
    auto copy = events_.copy(event);
    if (!copy) return &event;
    enter(Pending{std::move(*window), location, std::move(copy)});
    return nullptr;
}

Event* DragController::passedPress(Event& event) {
    // With free dragging off the agent drags the window itself. Only a glide
    // under way needs to know that the press is on a window (it stops); at
    // any other time the press passes without a question.
    if (holder_.gliding() && event.userData() != kOwnEventMarker &&
        windows_.windowAt(event.location(), event.windowUnderPointer())) {
        const Log::Deferral deferral(log_);
        holder_.pressPassedOn();
    }
    return &event;
}

Event* DragController::drag(Event& event) {
    if (auto* pending = std::get_if<Pending>(&state_)) {
        const Point location = event.location();
        const Point moved = location - pending->pressLocation;
        if (std::hypot(moved.x, moved.y) < kDragThreshold) return nullptr;
        log_.write("drag started on PiP window at " + LogFormat::rect(pending->window.frame));
        PiPWindow window = std::move(pending->window);
        const Point grabOffset = pending->pressLocation - window.frame.origin;
        // The held press is dropped unsent.
        enter(Dragging{std::move(window), grabOffset, location - grabOffset, false, false,
                       defaults_.boolForKey(kDragWritesOnMainThread), followRefreshes()});
    }
    if (auto* dragging = std::get_if<Dragging>(&state_)) {
        dragging->target = event.location() - dragging->grabOffset;
        // On the main thread, nothing is written inside the callback.
        if (dragging->onMainThread ||
            (dragging->refreshUsed && clock_.now() - dragging->lastWrite < kLongestWithoutRefresh))
            waitForRefresh(*dragging);
        else
            write(*dragging);
        return nullptr;
    }
    return &event;
}

void DragController::refresh() {
    auto* dragging = std::get_if<Dragging>(&state_);
    if (!dragging) return;
    if (dragging->waiting)
        write(*dragging);
    else
        dragging->refreshUsed = false;
}

std::shared_ptr<Timer> DragController::followRefreshes() {
    return screens_.scheduleEveryRefresh([this](Timer&) { refresh(); });
}

void DragController::displaysChanged() {
    auto* dragging = std::get_if<Dragging>(&state_);
    if (!dragging) return;
    dragging->refreshes->invalidate();
    dragging->refreshes = followRefreshes();
}

void DragController::waitForRefresh(Dragging& dragging) {
    dragging.waiting = true;
    if (dragging.fallback && dragging.fallback->isValid()) return;
    dragging.fallback =
        clock_.scheduleRepeating(dragging.lastWrite + kLongestWithoutRefresh - clock_.now(),
                                 [this, after = dragging.lastWrite](Timer& timer) { fallback(timer, after); });
}

void DragController::fallback(Timer& timer, double after) {
    timer.invalidate();
    auto* dragging = std::get_if<Dragging>(&state_);
    if (!dragging || !dragging->waiting) return;
    // A refresh wrote meanwhile: the place waits on from that write.
    if (dragging->lastWrite != after) return waitForRefresh(*dragging);
    write(*dragging);
}

void DragController::write(Dragging& dragging) {
    dragging.waiting = false;
    dragging.refreshUsed = true;
    dragging.lastWrite = clock_.now();
    if (dragging.onMainThread)
        windows_.moveWindow(dragging.window.element, dragging.target, clock_.now());
    else
        windows_.moveWindowInBackground(dragging.window.element, dragging.target, clock_.now());
}

Event* DragController::release(Event& event) {
    if (auto* pending = std::get_if<Pending>(&state_)) {
        // It was a click: idle first, then the press and this release again,
        // marked so that they pass the tap on their way to the window.
        const auto press = std::move(pending->pressEvent);
        enter(Idle{});
        replay(*press);
        replay(event);
        return nullptr;
    }
    if (auto* dragging = std::get_if<Dragging>(&state_)) {
        const PiPWindow window = std::move(dragging->window);
        // The last place goes to the writer, after the write under way and
        // in place of any still waiting, and the frame is read back there:
        // the callback waits for neither (docs/macos.md says why).
        windows_.moveWindowInBackground(window.element, event.location() - dragging->grabOffset, clock_.now());
        windows_.axFrameInBackground(window.element,
                                     [weak = std::weak_ptr<DragController*>(self_)](const std::optional<Rect>& frame) {
                                         if (const auto self = weak.lock()) (*self)->dropped(frame);
                                     });
        // Until the place is stored the user still holds the window: nothing
        // that waits for it (an opening, a rescue) moves it meanwhile.
        stopTimers(*dragging);
        state_ = Idle{};
        return nullptr;
    }
    return &event;
}

void DragController::dropped(const std::optional<Rect>& frame) {
    if (frame) {
        placement_.save(*frame);
        log_.write("drag ended, PiP placed at " + LogFormat::rect(*frame));
        // Dropped mostly off every visible frame: it is brought back.
        if (mostlyOffScreen(*frame)) holder_.askForRescue();
    }
    // A later press holds the window again already.
    if (std::holds_alternative<Idle>(state_)) holder_.pressWithheld(false);
}

void DragController::resizeReleased() {
    // A later resize's release starts the wait again, for its own window.
    if (resizeSettle_) resizeSettle_->invalidate();
    resizeSettle_ = clock_.scheduleRepeating(
        kResizeSettleTime, [this, window = std::move(*resizing_)](Timer& timer) { resizeSettled(timer, window); });
    resizing_.reset();
    holder_.resizeSettling(true);
}

void DragController::resizeSettled(Timer& timer, const PiPWindow& window) {
    timer.invalidate();
    holder_.resizeSettling(false);
    const auto frame = windows_.axFrame(window.element);
    // A press and release on the edge without a drag is the agent's click:
    // only a new size is a resize.
    if (!frame || frame->size == window.frame.size) return;
    placement_.saveWithSize(*frame);
    log_.write("resize ended, PiP placed at " + LogFormat::rect(*frame));
    // Resized mostly off every visible frame: it is brought back.
    if (mostlyOffScreen(*frame)) holder_.askForRescueNow();
}

bool DragController::mostlyOffScreen(const Rect& frame) const {
    return PlacementGeometry::mostlyOff(frame, PlacementGeometry::visibleFrames(screens_.screens()));
}

void DragController::stopTimers(const Dragging& dragging) {
    dragging.refreshes->invalidate();
    if (dragging.fallback) dragging.fallback->invalidate();
}

void DragController::enter(State state) {
    if (const auto* dragging = std::get_if<Dragging>(&state_)) stopTimers(*dragging);
    state_ = std::move(state);
    holder_.pressWithheld(!std::holds_alternative<Idle>(state_));
}

void DragController::replay(const Event& event) {
    auto copy = events_.copy(event);
    if (!copy) return;
    copy->setUserData(kOwnEventMarker);
    events_.post(EventTapLocation::session, *copy);
}

}  // namespace floatmere
