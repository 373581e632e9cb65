#pragma once
// Who has the PiP windows in hand just now: nobody, the user, a newly opened
// window's glide or another glide. Whatever moves a window asks here first,
// and says here when it takes a window and when it lets go.
//
// A rescue (looking at the windows again, for one left mostly off screen)
// may be asked for while a window is held; it is told to the subscribers
// once the windows are free: nobody holds them, and no opening glide runs.
// Main thread only.
#include <functional>

#include "app/core/subscribers.hpp"
#include "app/core/subscription.hpp"

namespace floatmere {

class PiPHolder {
public:
    enum class Holder {
        nobody,
        user,     // a press withheld or dragged by Floatmere, or gone on to the agent
        opening,  // the glide of a newly opened window
        glide,    // any other glide
    };

    Holder holder() const { return holder_; }
    bool userHolds() const { return holder_ == Holder::user; }
    // The user's press went on to the agent (a resize from the edge, or a
    // press with free dragging off): the agent moves the window.
    bool buttonOnWindow() const { return userHolds() && !withheld_; }
    // Any glide has the windows.
    bool gliding() const { return holder_ == Holder::opening || holder_ == Holder::glide; }
    // Nothing but the user or the opening moves a PiP window now.
    bool placingOrHeld() const { return holder_ == Holder::user || holder_ == Holder::opening; }

    // The user's press is withheld by Floatmere (or dragged), or no longer.
    void pressWithheld(bool held);
    // The user's press went on to the agent.
    void pressPassedOn();
    // The left button went up with no press withheld.
    void buttonReleased() {
        if (buttonOnWindow() || rescueDue_) released();
    }
    // The rest of the user's press will never be seen: they hold nothing.
    void userLetGo();
    // A glide takes the windows; it never does while the user holds them.
    void glideStarted(bool opening);
    void glideEnded();

    // The agent resized a window at the user's hand and it is left to
    // settle before its frame is read back: nothing else should move it
    // meanwhile.
    void resizeSettling(bool settling) { resizeSettling_ = settling; }
    bool resizeSettling() const { return resizeSettling_; }

    // Asks for a rescue, told once the windows are free.
    void askForRescue() { rescueDue_ = true; }
    // The same, with the button up already: told at once when nothing holds
    // the windows.
    void askForRescueNow();
    // Told when the windows become free with a rescue asked for; the rescue
    // is then taken. It runs inside whatever freed them, the tap's callback
    // included, so it must only schedule work.
    Subscription onRescue(std::function<void()> rescue) { return rescuers_.add(std::move(rescue)); }
    // Told each time the windows become free: neither the user nor an
    // opening holds them any more. Told before a rescue, and as inside
    // whatever freed them: it must only schedule work.
    Subscription onFree(std::function<void()> handler) { return freeHandlers_.add(std::move(handler)); }

private:
    void released();
    void become(Holder holder);
    void freed();

    Holder holder_ = Holder::nobody;
    bool withheld_ = false;  // with the user: Floatmere withholds the press
    bool rescueDue_ = false;
    bool resizeSettling_ = false;
    Subscribers<> freeHandlers_;
    Subscribers<> rescuers_;
};

}  // namespace floatmere
