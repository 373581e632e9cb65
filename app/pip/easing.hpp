#pragma once
// The curves of the opening glide. Time is the number of seconds since the
// take-over; a time before it (a clock set back) counts as the take-over itself.
#include "app/core/geometry.hpp"

namespace floatmere::Easing {

inline constexpr double kSoftDuration = 0.9;     // seconds of the soft ease-out
inline constexpr double kSpringRate = 15;        // k, per second
inline constexpr double kTimeOffset = 1.0 / 75;  // t0: where the spring curve is entered
inline constexpr double kSettleLevel = 0.01;     // spring ratio at which the spring is done

// f(t) = (1 + k t) e^(-k t): 1 at t = 0, falling towards 0.
double spring(double t);
// f(elapsed + t0) / f(t0): 1 at the take-over, below 0.01 after about 0.43 s.
double springRatio(double elapsed);
// Share of the soft ease-out that has passed: min(1, elapsed / 0.9).
double progress(double elapsed);
// Share of the way still to go: (1 - progress)^4 when soft, the spring ratio otherwise.
double remaining(double elapsed, bool soft);
// Where the window's centre belongs: it glides from `start` to `targetCenter`
// while the offset measured at take-over (visible window minus accessibility
// frame) is taken off along the spring, whatever the curve of the glide.
Point center(Point start, Point targetCenter, Point offset, double elapsed, bool soft);
// The window's size along the way: it goes from `start` to `target` by the
// share of the way the centre has gone, so that both arrive together.
Size size(Size start, Size target, double elapsed, bool soft);
// Whether the glide still goes on: soft and not yet at full progress, or the
// spring above its settle level.
bool goesOn(double elapsed, bool soft);

}  // namespace floatmere::Easing
