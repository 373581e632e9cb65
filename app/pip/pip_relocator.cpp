#include "app/pip/pip_relocator.hpp"

#include <cmath>

#include "app/core/display_space.hpp"
#include "app/core/log_format.hpp"
#include "app/placement/display_setup.hpp"
#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

// Less of the window than this inside every visible frame: it is lost.
constexpr double kVisibleShare = 0.5;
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

PiPRelocator::PiPRelocator(const Platform& platform, PiPLookup& lookup, PiPActivity& activity, PiPGlide& glide,
                           Placement& placement, Log& log)
    : clock_(platform.clock),
      screens_(platform.screens),
      events_(platform.events),
      lookup_(lookup),
      activity_(activity),
      glide_(glide),
      placement_(placement),
      log_(log) {}

void PiPRelocator::start() {
    knownSetup_ = DisplaySetup::key(screens_.screens());
    changes_ = screens_.observeChanges([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->screensChanged();
    });
}

void PiPRelocator::screensChanged() {
    const int change = ++change_;
    clock_.after(kSettleTime, [weak = weak_from_this(), change] {
        if (const auto self = weak.lock()) self->settle(change);
    });
}

void PiPRelocator::settle(int change) {
    // A later notice starts the wait again.
    if (change != change_) return;
    const auto screens = screens_.screens();
    const std::string setup = DisplaySetup::key(screens);
    if (setup == knownSetup_) return;
    // The user's drag, or the opening, ends first; then the window is looked at.
    if (activity_.placingOrHeld()) {
        clock_.after(kSettleTime, [weak = weak_from_this(), change] {
            if (const auto self = weak.lock()) self->settle(change);
        });
        return;
    }
    knownSetup_ = setup;
    relocate(screens);
}

void PiPRelocator::relocate(const std::vector<Screen>& screens) {
    const auto window = lookup_.openPiPWindow();
    const auto visible = PlacementGeometry::visibleFrames(screens);
    if (!window || visible.empty()) return;
    const Rect& frame = window->frame;

    std::string why;
    Point target;
    std::optional<Rect> sized;
    if (const auto kept = placement_.setupTarget(frame.size)) {
        target = *kept;
        if (!glide_.keepsItsSize(window->element)) sized = placement_.setupSizedTarget(frame.size);
        why = " glides to its place for this display setup";
    } else if (PlacementGeometry::largestShareInside(frame, visible) < kVisibleShare) {
        const auto nearest = PlacementGeometry::nearestFrame(frame.center(), visible);
        target = PlacementGeometry::keptInside(frame, visible[*nearest]);
        why = " was off screen, glides into the nearest display";
    } else {
        return;
    }
    if (alreadyThere(frame, target, sized)) return;
    log_.write("displays changed, PiP at " + LogFormat::rect(frame) + why + ", target " +
               LogFormat::point(sized ? sized->origin : target) + sizeText(sized));
    glide_.start(glideRequest(*window, target, sized, nullptr));
}

void PiPRelocator::bringHere() {
    const auto window = lookup_.openPiPWindow();
    const auto screens = screens_.screens();
    if (!window || screens.empty()) return;
    const auto full = PlacementGeometry::fullFrames(screens);
    const auto visible = PlacementGeometry::visibleFrames(screens);
    const Point pointer = DisplaySpace::fromScreen(events_.mouseLocation(), full.front().height());
    const auto to = PlacementGeometry::nearestFrame(pointer, full);
    const auto from = PlacementGeometry::frameOf(window->frame, visible);
    const Point target = PlacementGeometry::samePlace(window->frame, visible[*from], visible[*to]);
    std::optional<Rect> sized;
    const auto kept = glide_.keepsItsSize(window->element) ? std::nullopt : placement_.setupSize();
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
                                             std::function<void(const std::optional<Rect>&)> arrived) const {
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
    // The user's hand stops it where the window is.
    request.yieldsToUser = true;
    if (arrived)
        request.ended = [arrived = std::move(arrived)](PiPGlide::Outcome outcome, int,
                                                       const std::optional<Rect>& placed) {
            if (outcome == PiPGlide::Outcome::arrived) arrived(placed);
        };
    return request;
}

}  // namespace floatmere
