#include "app/placement/placement_geometry.hpp"

#include <algorithm>

namespace floatmere::PlacementGeometry {

Rect toDisplaySpace(const Rect& r, double primaryHeight) {
    return Rect(r.minX(), primaryHeight - r.maxY(), r.width(), r.height());
}

std::optional<Point> clampedOrigin(Point c, Size size, const std::vector<Rect>& frames) {
    if (frames.empty()) return std::nullopt;
    const Point preferred{c.x - size.width / 2, c.y - size.height / 2};
    const auto found = std::find_if(frames.begin(), frames.end(), [&](const Rect& r) { return r.contains(c); });
    const Rect& r = found != frames.end() ? *found : frames.front();
    // Lower bound first, upper bound last: a window larger than the frame ends
    // flush with its right (bottom) edge.
    return Point{std::min(std::max(preferred.x, r.minX()), r.maxX() - size.width),
                 std::min(std::max(preferred.y, r.minY()), r.maxY() - size.height)};
}

}  // namespace floatmere::PlacementGeometry
