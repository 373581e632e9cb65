#pragma once
// The pure geometry behind the opening target: choosing a screen for a centre, clamping a window into it; and behind
// moving a window between displays.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/core/geometry.hpp"
#include "app/core/platform.hpp"

namespace floatmere::PlacementGeometry {

// The screens' visible frames, or full frames, in the global display space,
// in screen-list order.
std::vector<Rect> visibleFrames(const std::vector<Screen>& screens);
std::vector<Rect> fullFrames(const std::vector<Screen>& screens);

// Top-left of a window of `size` centred on `center`, kept inside one of the
// visible frames (global display space, in screen-list order): the first that
// contains the centre (half-open), else the first. None without frames.
std::optional<Point> clampedOrigin(Point center, Size size, const std::vector<Rect>& visibleFrames);

// A window of `own`'s aspect ratio at `width`, scaled down (aspect kept) to
// fit inside `frame`, and never narrower than `minimumWidth`.
Size fittedSize(double width, Size own, const Rect& frame, double minimumWidth);
// The frame of a window of `own`'s aspect ratio at `width`, fitted into the
// visible frame that clampedOrigin chooses for `center`, centred on it and
// kept inside. None without frames.
std::optional<Rect> sizedFrame(Point center, double width, Size own, const std::vector<Rect>& visibleFrames,
                               double minimumWidth);

// The largest share of the window's area that lies inside one of the frames:
// 0 when it lies in none, 1 when wholly inside one.
double largestShareInside(const Rect& window, const std::vector<Rect>& frames);
// Less than half of the window inside any one of the visible frames: it is
// lost to the user. Never, without frames.
bool mostlyOff(const Rect& window, const std::vector<Rect>& visible);
// The point itself when a frame contains it (half-open), else the nearest
// point inside the nearest frame. The point itself without frames.
Point nearestPointOn(Point p, const std::vector<Rect>& frames);
// The first frame that contains the point (half-open), else the one nearest
// to it; on a tie the first. None without frames.
std::optional<std::size_t> nearestFrame(Point p, const std::vector<Rect>& frames);
// The frame that holds most of the window; with none of it inside any, the
// nearest to its centre. None without frames.
std::optional<std::size_t> frameOf(const Rect& window, const std::vector<Rect>& frames);
// Top-left that keeps the window inside the frame, moving it as little as
// possible; a window larger than the frame ends flush with its right
// (bottom) edge.
Point keptInside(const Rect& window, const Rect& frame);
// Top-left of the window in `to` at the same relative place it has in
// `from`: a window in the bottom-right corner of one frame lands in the
// bottom-right corner of the other. Kept inside `to`.
Point samePlace(const Rect& window, const Rect& from, const Rect& to);
// The same for a window that takes `size` on the way: each of its edges keeps
// its share of the room it has, from `from` to `to`.
Point samePlace(const Rect& window, const Rect& from, const Rect& to, Size size);

}  // namespace floatmere::PlacementGeometry
