/*
 * Stateless curves that turn elapsed time into a window's centre and size, so a late or skipped
 * tick causes no drift.
 */
#include "app/pip/easing.hpp"

#include <algorithm>
#include <cmath>

namespace floatmere::Easing {

namespace {
// Negative times would take the spring far outside [0, 1] and fling the window.
double sinceTakeOver(double elapsed) { return std::max(0.0, elapsed); }
}  // namespace

double spring(double t) { return (1 + kSpringRate * t) * std::exp(-kSpringRate * t); }

// At t0 the spring has already fallen to 1.2 * e^-0.2, about 0.98; dividing by that makes the
// take-over exactly 1.
double springRatio(double elapsed) { return spring(sinceTakeOver(elapsed) + kTimeOffset) / spring(kTimeOffset); }

double progress(double elapsed) { return std::min(1.0, sinceTakeOver(elapsed) / kSoftDuration); }

double remaining(double elapsed, bool soft) {
    if (!soft) return springRatio(elapsed);
    // Halfway, at 0.45 s, left is 0.5 and only 0.0625 of the way remains.
    const double left = 1 - progress(elapsed);
    return left * left * left * left;
}

Point center(Point start, Point targetCenter, Point offset, double elapsed, bool soft) {
    const double gone = 1 - remaining(elapsed, soft);
    const double s = springRatio(elapsed);
    // At the take-over gone is 0 and s is 1, which gives start - offset.
    return {start.x + gone * (targetCenter.x - start.x) - s * offset.x,
            start.y + gone * (targetCenter.y - start.y) - s * offset.y};
}

Size size(Size start, Size target, double elapsed, bool soft) {
    const double gone = 1 - remaining(elapsed, soft);
    return {start.width + gone * (target.width - start.width), start.height + gone * (target.height - start.height)};
}

bool goesOn(double elapsed, bool soft) {
    // The spring settles first, so a soft glide runs its full 0.9 s.
    return (soft && progress(elapsed) < 1) || springRatio(elapsed) > kSettleLevel;
}

}  // namespace floatmere::Easing
