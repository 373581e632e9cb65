#pragma once
// How values are rendered inside log messages: every part of the application
// writes numbers, points and rectangles the same way.
#include <string>

#include "app/core/geometry.hpp"

namespace floatmere::LogFormat {

// Shortest text that reads back as the same double, always with a fractional
// part or an exponent: 320.0, 96.5, 0.1, 1e-05, 1e+16, -0.0.
std::string real(double value);
std::string boolean(bool value);
std::string point(Point p);       // (x, y)
std::string size(Size s);         // (w, h)
std::string rect(const Rect& r);  // (x, y, w, h)

// UTC internet date-time with whole seconds, e.g. 2025-03-14T09:26:53Z.
// Times more than 2^53 s (some 285 million years) from 1970, and NaN, read
// as the nearest of those ends (NaN as the earlier).
std::string isoDate(double secondsSince1970);

}  // namespace floatmere::LogFormat
