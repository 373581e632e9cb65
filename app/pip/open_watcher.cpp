#include "app/pip/open_watcher.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/core/log_format.hpp"
#include "app/pip/easing.hpp"

namespace floatmere {

namespace {

constexpr double kReattachInterval = 1.0;
constexpr double kOwnMoveQuietTime = 0.4;
constexpr double kQuietGap = 1.5;
constexpr double kPlacingTime = 1.6;
constexpr double kMinimumWidth = 60;
constexpr double kMaximumWidthFactor = 0.55;
constexpr double kMaximumWidthWithoutScreen = 1056;
constexpr double kClosingFactor = 1.6;

constexpr double kTickInterval = 1.0 / 120;
constexpr double kWidthTolerance = 0.1;
constexpr double kTakeOverStep = 2;
constexpr int kTakeOverPatience = 10;
constexpr double kNothingToDoRadius = 8;
constexpr int kTickLimit = 241;
// How long the glide waits for the window server to show the window before
// the take-over: 1.5 s, far beyond the system's own opening animation, and
// soon enough that a late take-over still meets the tick limit. A window
// never listed would otherwise keep the timer running for ever.
constexpr int kShowPatience = 180;
constexpr double kMinimumVisualWidth = 60;

constexpr const char* kObservedNotifications[] = {"AXWindowCreated", "AXWindowMoved", "AXWindowResized"};

// CGRect's dictionary form: X, Y, Width and Height, each a number.
std::optional<Rect> rectFromDictionary(const PlistValue& value) {
    const auto* dict = value.dictionaryValue();
    if (!dict) return std::nullopt;
    auto number = [dict](const char* key) -> std::optional<double> {
        const auto it = dict->find(key);
        return it == dict->end() ? std::nullopt : it->second.numberValue();
    };
    const auto x = number("X"), y = number("Y"), width = number("Width"), height = number("Height");
    if (!x || !y || !width || !height) return std::nullopt;
    return Rect(*x, *y, *width, *height);
}

std::optional<std::int32_t> processIdentifier(const PlistValue& value) {
    const auto n = value.integerValue();
    if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

}  // namespace

// One opening animation, shared by the ticks of its timer and by nothing else.
struct OpenWatcher::Opening {
    Opening(AXElementRef element, const Rect& final, Point target, bool soft)
        : element(std::move(element)),
          width(final.width()),
          target(target),
          half{final.width() / 2, final.height() / 2},
          targetCenter(target + half),
          soft(soft),
          expected(final.center()) {}

    // Keeps the watcher alive while the animation runs; let go when it ends.
    std::shared_ptr<OpenWatcher> watcher;
    // The agent's process, asked once: a tick has no call to spare.
    std::optional<std::int32_t> agent;

    const AXElementRef element;
    const double width;
    const Point target;
    const Point half;
    const Point targetCenter;
    const bool soft;

    int ticks = 0;
    std::optional<Point> start;
    Point offset;
    std::optional<double> startTime;
    const Point expected;
};

OpenWatcher::OpenWatcher(const Platform& platform, PiPLookup& lookup, Placement& placement, Log& log)
    : clock_(platform.clock),
      workspace_(platform.workspace),
      accessibility_(platform.accessibility),
      events_(platform.events),
      windowServer_(platform.windowServer),
      screens_(platform.screens),
      lookup_(lookup),
      placement_(placement),
      log_(log) {}

OpenWatcher::~OpenWatcher() {
    if (timer_) timer_->invalidate();
    if (current_) current_->invalidate();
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
    const auto pid = lookup_.pipAgentPID();
    if (!pid || *pid == observedPID_) return;
    const auto application = accessibility_.applicationElement(*pid);
    if (placeExisting) placeWindows(*pid, application);

    AXError status = AXError::failure;
    auto created = accessibility_.createObserver(*pid, &OpenWatcher::observerCallback, status);
    // Silent: the timer tries again within a second.
    if (status != AXError::success || !created) return;
    for (const char* name : kObservedNotifications) created->addNotification(application, name, this);
    created->addToMainRunLoop();

    observer_ = std::move(created);
    observedPID_ = *pid;
    // From now on the observer reports every new window.
    placedFor_ = 0;
    placed_.clear();
    log_.write("watching PIPAgent (pid " + std::to_string(*pid) + ") for new PiP windows");
}

// While the observer cannot be made, each attempt reads the windows again: a
// window that opened meanwhile, with nobody watching, is placed by the next
// one, and a window already placed is never moved a second time.
void OpenWatcher::placeWindows(std::int32_t pid, const AXElementRef& application) {
    if (placedFor_ != pid) {
        placedFor_ = pid;
        placed_.clear();
    }
    const auto windows = accessibility_.copyAttributeValue(application, "AXWindows");
    if (windows.status != AXError::success || !windows.value) return;
    const auto* list = windows.value->elementList();
    if (!list) return;
    for (const auto& window : *list) {
        const bool seen = std::any_of(placed_.begin(), placed_.end(),
                                      [&](const AXElementRef& placed) { return placed->isSameElement(*window); });
        if (onAgentWindow) onAgentWindow(window, pid);
        if (seen) continue;
        placed_.push_back(window);
        windowCreated(window);
    }
}

void OpenWatcher::observerCallback(AXObserver&, const AXElementRef& element, const std::string& notification,
                                   void* context) {
    static_cast<OpenWatcher*>(context)->notification(notification, element);
}

void OpenWatcher::notification(const std::string& name, const AXElementRef& element) {
    if (onAgentWindow) onAgentWindow(element, observedPID_);
    const double now = clock_.now();
    // While a window is being placed, and right after our own moves, the
    // agent's notifications are echoes of what we did.
    if (placing_ || now - lastOwnMove < kOwnMoveQuietTime) {
        lastEvent_ = now;
        return;
    }
    // A move or resize after a quiet spell is how some new windows show up,
    // unless the left button is down: then it is the user moving or resizing
    // a window through the agent.
    if (name == "AXWindowCreated" || (now - lastEvent_ > kQuietGap && !events_.leftButtonDown()))
        windowCreated(element);
    lastEvent_ = now;
}

void OpenWatcher::windowCreated(const AXElementRef& element) {
    const auto frame = lookup_.axFrame(element);
    if (!frame || frame->width() <= kMinimumWidth) return;

    const auto mainScreen = screens_.mainScreen();
    const double maximumWidth =
        mainScreen ? kMaximumWidthFactor * mainScreen->frame.width() : kMaximumWidthWithoutScreen;

    // A closing PiP window grows back towards the video it came from.
    if (pipSize_ && frame->width() * frame->height() > pipSize_->width * kClosingFactor * pipSize_->height) {
        log_.write("ignored: closing (" + LogFormat::rect(*frame) + ")");
        return;
    }
    if (frame->width() > maximumWidth) {
        log_.write("ignored: too large to be PiP (" + LogFormat::rect(*frame) + ")");
        return;
    }

    pipSize_ = frame->size;
    const bool soft = placement_.softOpening();
    const auto remembered = placement_.target(frame->size);
    // Nothing to glide to: the system's own opening stays as it is.
    if (!soft && !remembered) return;
    const Point target = remembered.value_or(frame->origin);

    log_.write("PiP opened at " + LogFormat::rect(*frame) + ", soft " + LogFormat::boolean(soft) + ", target " +
               LogFormat::point(target));
    placing_ = true;
    clock_.after(kPlacingTime, [self = shared_from_this()] { self->placing_ = false; });
    animateOpening(element, *frame, target, soft);
}

// ---------------------------------------------------------------------------
// The opening animation

void OpenWatcher::animateOpening(const AXElementRef& element, const Rect& final, Point target, bool soft) {
    auto opening = std::make_shared<Opening>(element, final, target, soft);
    opening->watcher = shared_from_this();
    opening->agent = lookup_.pipAgentPID();
    log_.write("opening: final " + LogFormat::rect(final) + ", target " + LogFormat::point(target) + ", soft " +
               LogFormat::boolean(soft));

    // The glide still running ends where it is.
    if (current_) current_->invalidate();
    current_ = clock_.scheduleRepeating(kTickInterval, [opening](Timer& timer) {
        const auto watcher = opening->watcher;
        if (!watcher) return;
        watcher->tick(*opening, timer);
        if (!timer.isValid()) opening->watcher.reset();
    });
}

void OpenWatcher::tick(Opening& a, Timer& timer) {
    ++a.ticks;

    // Only the width tells whether the window is still the one to glide: one read.
    const auto size = lookup_.axSize(a.element);
    if (!size || !(std::abs(size->width - a.width) < kWidthTolerance * a.width)) {
        timer.invalidate();
        log_.write("opening aborted after " + std::to_string(a.ticks) + " ticks: window closed or resized");
        return;
    }

    if (!a.start) {
        const auto visual = visualFrame(a.agent);
        if (!visual) {
            if (a.ticks < kShowPatience) return;
            timer.invalidate();
            log_.write("opening given up after " + std::to_string(a.ticks) +
                       " ticks: the window server does not show the window");
            return;
        }
        const Point d{visual->midX() - a.expected.x, visual->midY() - a.expected.y};
        // The visible window has not left its final frame yet.
        if (std::abs(d.x) < kTakeOverStep && std::abs(d.y) < kTakeOverStep && a.ticks < kTakeOverPatience) return;
        a.start = visual->center();
        a.offset = d;
        a.startTime = clock_.now();
        log_.write("opening: took over at " + LogFormat::rect(*visual) + ", offset " + LogFormat::point(d) +
                   ", after " + std::to_string(a.ticks) + " ticks");
        const Point still = a.targetCenter - *a.start;
        if (std::hypot(d.x, d.y) < kNothingToDoRadius && std::hypot(still.x, still.y) < kNothingToDoRadius) {
            timer.invalidate();
            log_.write("opening: nothing to do");
            return;
        }
    }

    const double elapsed = clock_.now() - *a.startTime;
    const Point c = Easing::center(*a.start, a.targetCenter, a.offset, elapsed, a.soft);
    lookup_.moveWindow(a.element, c - a.half, clock_.now());

    if (Easing::goesOn(elapsed, a.soft) && a.ticks < kTickLimit) return;

    timer.invalidate();
    lookup_.moveWindow(a.element, a.target, clock_.now());
    // Where it went, with the size this tick read.
    const auto placed = lookup_.axPosition(a.element);
    log_.write("opening done after " + std::to_string(a.ticks) + " ticks at " +
               (placed ? LogFormat::rect(Rect(*placed, *size)) : std::string("?")));
}

std::optional<Rect> OpenWatcher::visualFrame() const { return visualFrame(lookup_.pipAgentPID()); }

std::optional<Rect> OpenWatcher::visualFrame(std::optional<std::int32_t> pid) const {
    if (!pid) return std::nullopt;
    const auto info = windowServer_.copyOnScreenWindowInfo();
    const PlistArray* windows = info ? info->arrayValue() : nullptr;
    if (!windows) return std::nullopt;
    for (const auto& window : *windows)
        if (!window.isDictionary()) return std::nullopt;

    std::optional<Rect> best;
    for (const auto& window : *windows) {
        const auto& entries = *window.dictionaryValue();
        const auto owner = entries.find("kCGWindowOwnerPID");
        if (owner == entries.end() || processIdentifier(owner->second) != pid) continue;
        const auto bounds = entries.find("kCGWindowBounds");
        if (bounds == entries.end()) continue;
        const auto r = rectFromDictionary(bounds->second);
        if (!r || !(r->width() > kMinimumVisualWidth)) continue;
        if (!best || r->width() * r->height() > best->width() * best->height()) best = r;
    }
    return best;
}

}  // namespace floatmere
