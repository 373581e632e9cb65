#pragma once
// The pure geometry behind the opening target: screen-space conversion,
// choosing a screen for a centre, clamping a window into it.
#include <optional>
#include <vector>

#include "app/core/geometry.hpp"

namespace floatmere::PlacementGeometry {

// A screen-space rectangle in the global display space, given the height of
// the primary screen's full frame.
Rect toDisplaySpace(const Rect& screenRect, double primaryHeight);

// Top-left of a window of `size` centred on `center`, kept inside one of the
// visible frames (global display space, in screen-list order): the first that
// contains the centre (half-open), else the first. None without frames.
std::optional<Point> clampedOrigin(Point center, Size size, const std::vector<Rect>& visibleFrames);

}  // namespace floatmere::PlacementGeometry
