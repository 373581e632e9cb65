#pragma once
// What Floatmere is doing with PiP windows just now, shared by everything
// that moves them (the drag controller, the opening watcher, the glide) and
// asked by whatever must not interfere. One per process, made by the entry
// point: a new run starts with none of an earlier run's state. Main thread
// only.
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
    bool held() const { return held_; }
    void setHeld(bool held) { held_ = held; }

    // A newly opened PiP window is being glided to its place.
    bool opening() const { return opening_; }
    void setOpening(bool opening) { opening_ = opening; }

    // Whether a PiP window is the user's or the opening's to move now: then
    // nothing else moves it.
    bool placingOrHeld() const { return held_ || opening_; }

private:
    double lastOwnMove_ = kDistantPast;
    bool held_ = false;
    bool opening_ = false;
};

}  // namespace floatmere
