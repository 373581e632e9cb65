#include "app/pip/pip_holder.hpp"

#include <utility>

namespace floatmere {

void PiPHolder::pressWithheld(bool held) {
    if (held) {
        withheld_ = true;
        return become(Holder::user);
    }
    if (userHolds() && withheld_) become(Holder::nobody);
}

void PiPHolder::pressPassedOn() {
    withheld_ = false;
    become(Holder::user);
}

void PiPHolder::released() {
    if (buttonOnWindow()) return become(Holder::nobody);
    if (!placingOrHeld()) freed();
}

void PiPHolder::userLetGo() {
    if (userHolds()) become(Holder::nobody);
}

void PiPHolder::glideStarted(bool opening) {
    if (!userHolds()) become(opening ? Holder::opening : Holder::glide);
}

void PiPHolder::glideEnded() {
    if (gliding()) become(Holder::nobody);
}

void PiPHolder::askForRescueNow() {
    rescueDue_ = true;
    if (!placingOrHeld()) freed();
}

void PiPHolder::become(Holder holder) {
    const bool wasBusy = placingOrHeld();
    holder_ = holder;
    if (holder != Holder::user) withheld_ = false;
    if (wasBusy && !placingOrHeld()) {
        freeHandlers_.tell();
        freed();
    }
}

void PiPHolder::freed() {
    if (std::exchange(rescueDue_, false)) rescuers_.tell();
}

}  // namespace floatmere
