#include "app/pip/opening_filter.hpp"

#include <algorithm>

#include "app/pip/pip_window.hpp"

namespace floatmere {

bool OpeningFilter::mayBeNew(WindowNotification notification, double now, bool echo, bool buttonDown,
                             bool windowPlaced) {
    // A move or resize after a quiet spell is how some new windows show up,
    // unless the left button is down: then it is the user moving or resizing
    // a window. While a window is being placed, and right after our own
    // writes, moves and resizes are echoes of what we did; a creation is
    // news, unless the window being placed is announced a second time.
    const bool placing = now < placingUntil_;
    const bool isNew = notification == WindowNotification::created
                           ? !(placing && windowPlaced)
                           : !placing && !echo && now - lastEvent_ > kQuietGap && !buttonDown;
    lastEvent_ = now;
    return isNew;
}

OpeningFilter::Verdict OpeningFilter::judge(const Rect& frame, std::optional<double> mainScreenWidth,
                                            std::optional<Size> userSize) {
    if (frame.width() <= PiPWindow::kMinimumWidth) return Verdict::notPiP;
    const double maximumWidth = mainScreenWidth ? kMaximumWidthFactor * *mainScreenWidth : kMaximumWidthWithoutScreen;
    // Against the larger of the last opening and the user's own size: the
    // agent opens a new window at the size the user last made.
    if (pipSize_) {
        const double area = frame.width() * frame.height();
        const double known =
            std::max(pipSize_->width * pipSize_->height, userSize ? userSize->width * userSize->height : 0.0);
        if (area > kClosingFactor * known) return Verdict::closing;
    }
    if (frame.width() > maximumWidth) return Verdict::tooLarge;
    pipSize_ = frame.size;
    return Verdict::accepted;
}

}  // namespace floatmere
