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
    // The left button went up after a press that went on to the agent.
    void buttonReleased() {
        if (buttonOnWindow_) return change(buttonOnWindow_, false);
        if (lookAgain_ && !placingOrHeld() && whenFree_) whenFree_();
    }
    // Either of the two: nothing but the user moves a PiP window now.
    bool userHolds() const { return held_ || buttonOnWindow_; }

    // A newly opened PiP window is being glided to its place.
    bool opening() const { return opening_; }
    void setOpening(bool opening) { change(opening_, opening); }
    // Any glide is under way.
    bool gliding() const { return gliding_; }
    void setGliding(bool gliding) { gliding_ = gliding; }

    // Something may have left a window mostly off screen (the user's hand
    // stopped a glide, dropped a window there, or resized it through the
    // agent): once they let go, the windows are looked at again.
    void askToLookAgain() { lookAgain_ = true; }
    bool lookAgainAsked() const { return lookAgain_; }
    bool takeLookAgain() { return std::exchange(lookAgain_, false); }
    // The same, with the button up already: looked at as soon as nothing
    // else has the windows.
    void lookAgainNow() {
        lookAgain_ = true;
        if (!placingOrHeld() && whenFree_) whenFree_();
    }

    // Whether a PiP window is the user's or the opening's to move now: then
    // nothing else moves it.
    bool placingOrHeld() const { return userHolds() || opening_; }

    // Told each time the windows become free again (placingOrHeld() turns
    // false, or the button goes up while a look is asked for). It runs inside whatever freed them, the tap's callback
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
    bool lookAgain_ = false;
    std::function<void()> whenFree_;
};

}  // namespace floatmere
