#pragma once
// Which of the agent's notifications may announce a newly opened PiP window,
// and which windows are PiP windows at all. Pure: it is told the time and
// what the watcher sees, and keeps what the next decision needs.
#include <optional>

#include "app/core/geometry.hpp"
#include "app/core/platform.hpp"

namespace floatmere {

class OpeningFilter {
public:
    // A move or resize after more than this without any notification counts
    // as a new window.
    static constexpr double kQuietGap = 1.5;
    // How long the notifications after an accepted window are its echoes.
    static constexpr double kPlacingTime = 1.6;
    // Wider than this share of the main screen's width is no PiP window...
    static constexpr double kMaximumWidthFactor = 0.55;
    // ... or than this, without a screen.
    static constexpr double kMaximumWidthWithoutScreen = 1056;
    // A window this much larger in area than the last PiP window is that
    // window closing, growing back towards its video.
    static constexpr double kClosingFactor = 1.6;

    enum class Verdict { notPiP, closing, tooLarge, accepted };

    // A notification at `now`: whether the window it names may have just
    // opened. A creation may, unless it names the window being placed again;
    // `echo`: it follows Floatmere's own write of that window; `buttonDown`:
    // the left button is held (the user moves or resizes a window through
    // the agent).
    bool mayBeNew(WindowNotification notification, double now, bool echo, bool buttonDown, bool windowPlaced = false);
    // A window that may have just opened, with its frame; `mainScreenWidth`
    // is none without a screen; `userSize` the size the user last gave a
    // window, which the agent opens the next one at. An accepted window's
    // size is kept to tell a closing window by.
    Verdict judge(const Rect& frame, std::optional<double> mainScreenWidth, std::optional<Size> userSize);
    // A window is being placed from `now`.
    void placing(double now) { placingUntil_ = now + kPlacingTime; }

private:
    double lastEvent_ = kDistantPast;
    double placingUntil_ = kDistantPast;
    std::optional<Size> pipSize_;
};

}  // namespace floatmere
