#pragma once
// The two coordinate spaces of a Mac's displays. Screen space (NSScreen,
// NSEvent) has its origin at the primary display's bottom-left corner, y up;
// the global display space (CoreGraphics, Accessibility, the window list)
// has it at the primary display's top-left corner, y down.
#include "app/core/geometry.hpp"

namespace floatmere::DisplaySpace {

// A screen-space rectangle in the global display space, given the height of
// the primary screen's full frame.
Rect fromScreen(const Rect& screenRect, double primaryHeight);
// A screen-space point in the global display space.
Point fromScreen(Point screenPoint, double primaryHeight);

}  // namespace floatmere::DisplaySpace
