#include "app/pip/pip_relocator.hpp"

#include <algorithm>
#include <cmath>

#include "app/core/display_space.hpp"
#include "app/core/log_format.hpp"
#include "app/placement/display_setup.hpp"
#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

// Closer than this to its target, a window is where it belongs.
constexpr double kSamePlace = 0.5;

bool samePlace(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < kSamePlace; }

// Where the window goes, with its size when it takes one on the way.
bool alreadyThere(const Rect& window, Point target, const std::optional<Rect>& sized) {
    if (!sized) return samePlace(target, window.origin);
    return samePlace(sized->origin, window.origin) &&
           samePlace(Point{sized->width(), sized->height()}, Point{window.width(), window.height()});
}

std::string sizeText(const std::optional<Rect>& sized) {
    return sized ? ", size " + LogFormat::size(sized->size) : std::string();
}

}  // namespace

PiPRelocator::PiPRelocator(const Platform& platform, AgentWindows& windows, PiPHolder& holder, PiPGlide& glide,
                           PermissionGate& permission, Placement& placement, Log& log)
    : clock_(platform.clock),
      screens_(platform.screens),
      events_(platform.events),
      windows_(windows),
      holder_(holder),
      glide_(glide),
      permission_(permission),
      placement_(placement),
      log_(log) {}

void PiPRelocator::start() {
    knownSetup_ = DisplaySetup::key(screens_.screens());
    changes_ = screens_.observeChanges([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->screensChanged();
    });
    // A glide the user's press stopped never resumes, but a window it left
    // mostly off screen is brought back once they let go.
    rescuesAsked_ = holder_.onRescue([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->rescues_ = 0;
        self->clock_.post([weak] {
            if (const auto self = weak.lock()) self->judge(false, self->change_);
        });
    });
}

void PiPRelocator::canAct() {
    const auto& agentWindows = windows_.shownAtStart();
    const auto visible = PlacementGeometry::visibleFrames(screens_.screens());
    if (std::any_of(agentWindows.begin(), agentWindows.end(),
                    [&](const Rect& frame) { return PlacementGeometry::mostlyOff(frame, visible); }))
        judge(false, change_);
}

void PiPRelocator::screensChanged() { judgeLater(kSettleTime, true, ++change_); }

void PiPRelocator::judgeLater(double delay, bool afterChange, int change) {
    clock_.after(delay, [weak = weak_from_this(), afterChange, change] {
        if (const auto self = weak.lock()) self->judge(afterChange, change);
    });
}

void PiPRelocator::judgeWhenPermitted(bool afterChange, int change) {
    // A judgement for an earlier change is moot; one after this change
    // covers a rescue.
    waitingAfterChange_ = afterChange || (change == waitingChange_ && waitingAfterChange_);
    waitingChange_ = change;
    permitted_ = permission_.whenGranted([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->judge(self->waitingAfterChange_, self->waitingChange_);
        return true;
    });
}

void PiPRelocator::judge(bool afterChange, int change) {
    // A later notice starts the wait again, and judges everything then.
    if (change != change_) return;
    // The user's hand, or the opening, ends first; then the windows are
    // looked at where they are.
    if (holder_.placingOrHeld() || events_.leftButtonDown() || (!afterChange && holder_.gliding()))
        return judgeLater(kSettleTime, afterChange, change);
    // Nothing can be read or moved without the permission: the change waits
    // for it, and the setup last judged stays the one to compare with.
    if (!permission_.granted()) return judgeWhenPermitted(afterChange, change);
    const auto screens = screens_.screens();
    const std::string setup = DisplaySetup::key(screens);
    const bool setupChanged = afterChange && setup != knownSetup_;
    knownSetup_ = setup;
    if (afterChange) rescues_ = 0;
    relocate(screens, afterChange, setupChanged);
}

void PiPRelocator::relocate(const std::vector<Screen>& screens, bool afterChange, bool setupChanged) {
    const auto windows = windows_.openPiPWindows();
    const auto visible = PlacementGeometry::visibleFrames(screens);
    if (windows.empty() || visible.empty()) return;

    // On a new setup, the window goes to the place the user kept there, at
    // the size kept there if there is one.
    const PiPWindow& first = windows.front();
    if (setupChanged) {
        if (const auto kept = placement_.setupTarget(first.frame.size)) {
            std::optional<Rect> sized;
            if (!windows_.keepsItsSize(first.element)) sized = placement_.setupSizedTarget(first.frame.size);
            if (!alreadyThere(first.frame, *kept, sized)) {
                log_.write("displays changed, PiP at " + LogFormat::rect(first.frame) +
                           " glides to its place for this display setup, target " +
                           LogFormat::point(sized ? sized->origin : *kept) + sizeText(sized));
                glide_.start(glideRequest(first, *kept, sized, nullptr));
                return;
            }
        }
    }
    // Otherwise a window mostly off every visible frame is brought into the
    // nearest one; one glide at a time, so the next is looked at once this
    // one has arrived.
    for (const auto& window : windows) {
        const Rect& frame = window.frame;
        if (!PlacementGeometry::mostlyOff(frame, visible)) continue;
        const auto nearest = PlacementGeometry::nearestFrame(frame.center(), visible);
        const Point target = PlacementGeometry::keptInside(frame, visible[*nearest]);
        if (samePlace(target, frame.origin)) continue;
        log_.write(std::string(afterChange ? "displays changed, " : "") + "PiP at " + LogFormat::rect(frame) +
                   " was off screen, glides into the nearest display, target " + LogFormat::point(target));
        glide_.start(glideRequest(window, target, std::nullopt, nullptr));
        return;
    }
}

void PiPRelocator::bringHere() {
    rescues_ = 0;
    const auto window = windows_.openPiPWindow();
    const auto screens = screens_.screens();
    if (!window || screens.empty()) return;
    const auto full = PlacementGeometry::fullFrames(screens);
    const auto visible = PlacementGeometry::visibleFrames(screens);
    const Point pointer = DisplaySpace::fromScreen(events_.mouseLocation(), full.front().height());
    const auto to = PlacementGeometry::nearestFrame(pointer, full);
    const auto from = PlacementGeometry::frameOf(window->frame, visible);
    const Point target = PlacementGeometry::samePlace(window->frame, visible[*from], visible[*to]);
    std::optional<Rect> sized;
    const auto kept = windows_.keepsItsSize(window->element) ? std::nullopt : placement_.setupSize();
    if (kept) {
        const Size size =
            PlacementGeometry::fittedSize(kept->width, window->frame.size, visible[*to], Placement::kMinimumSizedWidth);
        sized = Rect(PlacementGeometry::samePlace(window->frame, visible[*from], visible[*to], size), size);
    }

    auto remember = [weak = weak_from_this()](const std::optional<Rect>& placed) {
        const auto self = weak.lock();
        if (!self || !placed) return;
        self->placement_.save(*placed);
        self->log_.write("PiP brought here, placed at " + LogFormat::rect(*placed));
    };
    if (alreadyThere(window->frame, target, sized)) {
        remember(window->frame);
        return;
    }
    glide_.start(glideRequest(*window, target, sized, std::move(remember)));
}

PiPGlide::Request PiPRelocator::glideRequest(const PiPWindow& window, Point target, const std::optional<Rect>& sized,
                                             std::function<void(const std::optional<Rect>&)> arrived) {
    PiPGlide::Request request;
    request.element = window.element;
    request.frame = window.frame;
    request.target = target;
    request.sized = sized;
    request.soft = placement_.softOpening();
    request.sizeRefused = [&log = log_](Size asked, Size kept) {
        log.write("PiP size " + LogFormat::size(asked) + " could not be set, the window keeps " +
                  LogFormat::size(kept));
    };
    request.ended = [weak = weak_from_this(), arrived = std::move(arrived)](PiPGlide::Outcome outcome, int,
                                                                            const std::optional<Rect>& placed) {
        if (outcome == PiPGlide::Outcome::arrived && arrived) arrived(placed);
        // However it ended (there, stopped by the next glide or the user, its
        // window gone or unreadable), the windows are looked at again once
        // nothing moves them: another may still be off screen.
        if (const auto self = weak.lock()) self->lookAgain();
    };
    return request;
}

void PiPRelocator::lookAgain() {
    // A window that cannot be moved into view would otherwise be tried for ever.
    if (++rescues_ > kMostRescuesInARow) return;
    clock_.post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->judge(false, self->change_);
    });
}

}  // namespace floatmere
