#include "app/core/display_space.hpp"

namespace floatmere::DisplaySpace {

Rect fromScreen(const Rect& r, double primaryHeight) {
    return Rect(r.minX(), primaryHeight - r.maxY(), r.width(), r.height());
}

Point fromScreen(Point p, double primaryHeight) { return Point{p.x, primaryHeight - p.y}; }

}  // namespace floatmere::DisplaySpace
