#pragma once
// What Floatmere is doing with PiP windows just now, shared by everything
// that moves them (the drag controller, the opening watcher, the glide) and
// asked by whatever must not interfere. One per process, made by the entry
// point: a new run starts with none of an earlier run's state. Main thread
// only.
#include <functional>
#include <utility>

#include "app/core/platform.hpp"

namespace floatmere {

class PiPActivity {
public:
    // When the application itself last moved a PiP window: every own
    // position write stamps it just before the write, so that the agent's
    // notifications about it can be told from news.
    double lastOwnMove() const { return lastOwnMove_; }
    void ownMove(double now) { lastOwnMove_ = now; }

    // The user has a PiP window in hand: a press on it is withheld, or it is
    // being dragged.
    void setHeld(bool held) { change(held_, held); }
    // The left button is down on a PiP window and the press went on to the
    // agent: a resize from the edge, or a press with free dragging off.
    void setButtonOnWindow(bool down) { change(buttonOnWindow_, down); }
    bool buttonOnWindow() const { return buttonOnWindow_; }
    // Either of the two: nothing but the user moves a PiP window now.
    bool userHolds() const { return held_ || buttonOnWindow_; }

    // A newly opened PiP window is being glided to its place.
    bool opening() const { return opening_; }
    void setOpening(bool opening) { change(opening_, opening); }
    // Any glide is under way.
    bool gliding() const { return gliding_; }
    void setGliding(bool gliding) { gliding_ = gliding; }

    // A glide was stopped by the user's hand since the last call: once they
    // let go, the window it was moving is looked at again.
    void noteGlideStopped() { glideStopped_ = true; }
    bool takeGlideStopped() { return std::exchange(glideStopped_, false); }

    // Whether a PiP window is the user's or the opening's to move now: then
    // nothing else moves it.
    bool placingOrHeld() const { return userHolds() || opening_; }

    // Told each time the windows become free again (placingOrHeld() turns
    // false). It runs inside whatever freed them, the tap's callback
    // included, so it must only schedule work.
    void setWhenFree(std::function<void()> whenFree) { whenFree_ = std::move(whenFree); }

private:
    void change(bool& flag, bool value) {
        const bool wasBusy = placingOrHeld();
        flag = value;
        if (wasBusy && !placingOrHeld() && whenFree_) whenFree_();
    }

    double lastOwnMove_ = kDistantPast;
    bool held_ = false;
    bool buttonOnWindow_ = false;
    bool opening_ = false;
    bool gliding_ = false;
    bool glideStopped_ = false;
    std::function<void()> whenFree_;
};

}  // namespace floatmere
