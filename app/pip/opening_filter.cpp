#include "app/pip/opening_filter.hpp"

#include "app/pip/pip_window.hpp"

namespace floatmere {

bool OpeningFilter::mayBeNew(WindowNotification notification, double now, bool ownMoveEcho, bool buttonDown) {
    // While a window is being placed, and right after our own moves, the
    // agent's notifications are echoes of what we did. A move or resize
    // after a quiet spell is how some new windows show up, unless the left
    // button is down: then it is the user moving or resizing a window.
    const bool placing = now < placingUntil_;
    const bool isNew = !placing && !ownMoveEcho &&
                       (notification == WindowNotification::created || (now - lastEvent_ > kQuietGap && !buttonDown));
    lastEvent_ = now;
    return isNew;
}

OpeningFilter::Verdict OpeningFilter::judge(const Rect& frame, std::optional<double> mainScreenWidth) {
    if (frame.width() <= PiPWindow::kMinimumWidth) return Verdict::notPiP;
    const double maximumWidth = mainScreenWidth ? kMaximumWidthFactor * *mainScreenWidth : kMaximumWidthWithoutScreen;
    if (pipSize_ && frame.width() * frame.height() > pipSize_->width * kClosingFactor * pipSize_->height)
        return Verdict::closing;
    if (frame.width() > maximumWidth) return Verdict::tooLarge;
    pipSize_ = frame.size;
    return Verdict::accepted;
}

}  // namespace floatmere
