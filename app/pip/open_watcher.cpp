#include "app/pip/open_watcher.hpp"

#include <algorithm>
#include <utility>

#include "app/core/log_format.hpp"

namespace floatmere {

namespace {

constexpr double kReattachInterval = 1.0;

}  // namespace

OpenWatcher::OpenWatcher(const Platform& platform, AgentWindows& windows, PiPHolder& holder, Glides& glides,
                         PermissionGate& permission, Placement& placement, Log& log)
    : clock_(platform.clock),
      workspace_(platform.workspace),
      events_(platform.events),
      screens_(platform.screens),
      windows_(windows),
      holder_(holder),
      glides_(glides),
      permission_(permission),
      placement_(placement),
      log_(log),
      notices_(windows.onNotice([this](WindowNotification notice, const AXElementRef& window, bool echo) {
          notification(notice, window, echo);
      })),
      freed_(holder.onFree([this] {
          if (waiting_.empty()) return;
          clock_.post([weak = weak_from_this()] {
              if (const auto self = weak.lock()) self->takeUpWaiting();
          });
      })) {}

OpenWatcher::~OpenWatcher() {
    if (timer_) timer_->invalidate();
}

// ---------------------------------------------------------------------------
// Watching the agent

void OpenWatcher::start() {
    attach(false);

    const std::weak_ptr<OpenWatcher> weak = weak_from_this();
    launches_ = workspace_.observeLaunches([weak](const std::optional<RunningApplication>& app) {
        const auto self = weak.lock();
        if (!self || !app || app->bundleIdentifier != kPiPAgentBundleIdentifier) return;
        self->attach(true);
    });
    timer_ = clock_.scheduleRepeating(kReattachInterval, [weak](Timer&) {
        if (const auto self = weak.lock()) self->attach(true);
    });
}

void OpenWatcher::attach(bool placeExisting) {
    const auto pid = windows_.pipAgentPID();
    if (!pid || *pid == windows_.observedPID()) return;
    if (placeExisting) placeWindows(*pid);
    // Silent: the timer tries again within a second.
    if (!windows_.observe(*pid)) return;
    // From now on the observer reports every new window.
    caughtUp_ = {};
    log_.write("watching PIPAgent (pid " + std::to_string(*pid) + ") for new PiP windows");
}

// While the observer cannot be made, each attempt reads the windows again: a
// window that opened meanwhile, with nobody watching, is placed by the next
// one, and a window already placed is never moved a second time.
void OpenWatcher::placeWindows(std::int32_t pid) {
    if (caughtUp_.pid != pid) caughtUp_ = {pid, {}};
    const auto list = windows_.announcedWindows(pid);
    if (!list) return;
    for (const auto& window : *list) {
        const bool seen = std::any_of(caughtUp_.windows.begin(), caughtUp_.windows.end(),
                                      [&](const AXElementRef& placed) { return placed->isSameElement(*window); });
        if (seen) continue;
        caughtUp_.windows.push_back(window);
        windowCreated(window);
    }
}

void OpenWatcher::notification(WindowNotification notice, const AXElementRef& element, bool echo) {
    const double now = clock_.now();
    const bool buttonDown = events_.leftButtonDown();
    // The user moving or resizing a window through the agent may leave it
    // mostly off screen: it is looked at once they let go. Floatmere resizes
    // only in glides, which never run under the user's hand, so a resize
    // with the button down is the user's (or costs one look too many). A
    // resize from the edge with free dragging on is the drag controller's
    // to follow.
    if (buttonDown && !holder_.buttonOnWindow() &&
        (notice == WindowNotification::resized || (notice == WindowNotification::moved && !echo)))
        holder_.askForRescue();
    const bool placed = placed_ && placed_->isSameElement(*element);
    if (filter_.mayBeNew(notice, now, echo, buttonDown, placed)) windowCreated(element);
}

void OpenWatcher::windowCreated(const AXElementRef& element) {
    const auto frame = windows_.axFrame(element);
    if (!frame) return;
    // No glide may take it now: it is judged, and placed where the user
    // left the last one, once the windows are free.
    if (holder_.placingOrHeld()) {
        const bool waits = std::any_of(waiting_.begin(), waiting_.end(),
                                       [&](const Waiting& w) { return w.window->isSameElement(*element); });
        if (!waits) waiting_.push_back({element, *frame});
        return;
    }
    accept(element, *frame);
}

void OpenWatcher::takeUpWaiting() {
    while (!waiting_.empty() && !holder_.placingOrHeld()) {
        const Waiting next = waiting_.front();
        const auto frame = windows_.axFrame(next.window);
        // Without the permission nothing can be told yet: they wait for it.
        if (frame.status == AXError::apiDisabled) {
            permitted_ = permission_.whenGranted([this] {
                takeUpWaiting();
                return true;
            });
            return;
        }
        waiting_.pop_front();
        if (frame && KnownWindows::sameBounds(*frame, next.frame)) accept(next.window, *frame);
    }
}

void OpenWatcher::accept(const AXElementRef& element, const Rect& frame) {
    const auto mainScreen = screens_.mainScreen();
    switch (filter_.judge(frame, mainScreen ? std::optional<double>(mainScreen->frame.width()) : std::nullopt,
                          placement_.lastSize())) {
        case OpeningFilter::Verdict::notPiP: return;
        case OpeningFilter::Verdict::closing: log_.write("ignored: closing (" + LogFormat::rect(frame) + ")"); return;
        case OpeningFilter::Verdict::tooLarge:
            log_.write("ignored: too large to be PiP (" + LogFormat::rect(frame) + ")");
            return;
        case OpeningFilter::Verdict::accepted: break;
    }

    const bool soft = placement_.softOpening();
    const auto plan = GlideIntents::opening(frame, placement_.recall(frame.size, Placement::Scope::anySetup), soft);
    // Nothing to glide to: the system's own opening stays as it is.
    if (!plan) return;

    log_.write("PiP opened at " + LogFormat::rect(frame) + ", soft " + LogFormat::boolean(soft) + ", target " +
               LogFormat::point(plan->end()) + Glides::sizeText(*plan));
    filter_.placing(clock_.now());
    placed_ = element;
    glides_.start(GlideIntents::Kind::opening, PiPWindow{element, frame}, *plan);
}

}  // namespace floatmere
