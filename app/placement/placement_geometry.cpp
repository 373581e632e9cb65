/*
 * Turns screens into rectangles of one shared space, picks one of them for a point or a window,
 * and works out a top-left inside it. Nothing is stored between calls, and a returned index refers
 * to the list the caller passed. A centre that no frame holds falls back to the first frame when a
 * window is placed, but to the nearest frame when a point or window is looked up. Positions for a
 * window go through keptInside last, once its final size is known.
 */
#include "app/placement/placement_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "app/core/display_space.hpp"

namespace floatmere::PlacementGeometry {

namespace {

double primaryHeight(const std::vector<Screen>& screens) {
    return screens.empty() ? 0 : screens.front().frame.height();
}

double overlapArea(const Rect& a, const Rect& b) {
    // Both extents are tested before multiplying: for rectangles apart on both axes two negative
    // extents, say -10 and -20, would pass as an area of 200.
    const double w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w > 0 && h > 0 ? w * h : 0;
}

double distance(Point p, const Rect& r) {
    // Each axis counts only the part outside the frame: (1470, 940) against 0..1440 by 0..900 is
    // off by 30 and 40, so the distance is 50.
    const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::hypot(dx, dy);
}

// Where a window's edge lies between the two ends of the room it has:
// 0 at the low end, 1 at the high end; the middle when there is no room.
double share(double start, double low, double room) {
    if (!(room > 0)) return 0.5;
    return std::clamp((start - low) / room, 0.0, 1.0);
}

Rect centredOn(Point c, Size size) {
    return Rect(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height);
}

// The visible frame that holds a centre (half-open), else the first.
const Rect* chosenFrame(Point c, const std::vector<Rect>& frames) {
    // The result points into `frames`, so it is valid only while that vector lives unchanged.
    if (frames.empty()) return nullptr;
    const auto found = std::find_if(frames.begin(), frames.end(), [&](const Rect& r) { return r.contains(c); });
    return found != frames.end() ? &*found : &frames.front();
}

}  // namespace

std::vector<Rect> visibleFrames(const std::vector<Screen>& screens) {
    std::vector<Rect> frames;
    for (const auto& s : screens) frames.push_back(DisplaySpace::fromScreen(s.visibleFrame, primaryHeight(screens)));
    return frames;
}

std::vector<Rect> fullFrames(const std::vector<Screen>& screens) {
    std::vector<Rect> frames;
    for (const auto& s : screens) frames.push_back(DisplaySpace::fromScreen(s.frame, primaryHeight(screens)));
    return frames;
}

std::optional<Point> clampedOrigin(Point c, Size size, const std::vector<Rect>& frames) {
    const Rect* frame = chosenFrame(c, frames);
    if (!frame) return std::nullopt;
    return keptInside(centredOn(c, size), *frame);
}

Size fittedSize(double width, Size own, const Rect& frame, double minimumWidth) {
    // Needs a positive own width; Placement checks that before it asks for a size.
    const double aspect = own.height / own.width;
    Size size{width, width * aspect};
    if (size.width > frame.width() || size.height > frame.height()) {
        // The tighter side decides: 800 wide from a 400 by 300 window is 800 by 600, and in a 1000
        // by 450 frame the scale is 0.75, giving 600 by 450.
        const double scale = std::min(frame.width() / size.width, frame.height() / size.height);
        size = {size.width * scale, size.height * scale};
    }
    // Applied after the fit, so the minimum wins and the result can be larger than the frame.
    if (!(size.width >= minimumWidth)) size = {minimumWidth, minimumWidth * aspect};
    return size;
}

std::optional<Rect> sizedFrame(Point c, double width, Size own, const std::vector<Rect>& frames, double minimumWidth) {
    const Rect* frame = chosenFrame(c, frames);
    if (!frame) return std::nullopt;
    const Size size = fittedSize(width, own, *frame, minimumWidth);
    return Rect(keptInside(centredOn(c, size), *frame), size);
}

double largestShareInside(const Rect& window, const std::vector<Rect>& frames) {
    const double area = window.width() * window.height();
    if (!(area > 0)) return 0;
    double best = 0;
    for (const auto& f : frames) best = std::max(best, overlapArea(window, f) / area);
    return best;
}

bool mostlyOff(const Rect& window, const std::vector<Rect>& visible) {
    // Shares are not added up across frames: a window split evenly over two displays stays at 0.5
    // and is not off, while one split 40/30/30 over three is.
    return !visible.empty() && largestShareInside(window, visible) < 0.5;
}

std::optional<std::size_t> nearestFrame(Point p, const std::vector<Rect>& frames) {
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Half-open, as everywhere: on a shared edge the frame that starts there.
        if (frames[i].contains(p)) return i;
        // A point on the right or bottom edge has distance 0 without being contained, so the loop
        // goes on: a later frame may start there.
        const double d = distance(p, frames[i]);
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

Point nearestPointOn(Point p, const std::vector<Rect>& frames) {
    const auto nearest = nearestFrame(p, frames);
    if (!nearest || frames[*nearest].contains(p)) return p;
    const Rect& f = frames[*nearest];
    return Point{std::clamp(p.x, f.minX(), f.maxX()), std::clamp(p.y, f.minY(), f.maxY())};
}

std::optional<std::size_t> frameOf(const Rect& window, const std::vector<Rect>& frames) {
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double area = overlapArea(window, frames[i]);
        // Starting from 0 with a strict comparison leaves `best` empty when nothing overlaps,
        // which leads to the fallback by centre.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best ? best : nearestFrame(window.center(), frames);
}

Point keptInside(const Rect& window, const Rect& frame) {
    // Lower bound first, upper bound last: a window larger than the frame ends
    // flush with its right (bottom) edge.
    return Point{std::min(std::max(window.minX(), frame.minX()), frame.maxX() - window.width()),
                 std::min(std::max(window.minY(), frame.minY()), frame.maxY() - window.height())};
}

Point samePlace(const Rect& window, const Rect& from, const Rect& to) {
    return samePlace(window, from, to, window.size);
}

Point samePlace(const Rect& window, const Rect& from, const Rect& to, Size size) {
    // The room is what the window leaves free: at x 780, 400 wide in 0..1440, the share is 780 /
    // 1040 = 0.75. At 480 wide in a frame from 1440, 1920 wide, it lands at 1440 + 0.75 * 1440 =
    // 2520.
    const double sx = share(window.minX(), from.minX(), from.width() - window.width());
    const double sy = share(window.minY(), from.minY(), from.height() - window.height());
    const Rect placed(to.minX() + sx * (to.width() - size.width), to.minY() + sy * (to.height() - size.height),
                      size.width, size.height);
    return keptInside(placed, to);
}

}  // namespace floatmere::PlacementGeometry
