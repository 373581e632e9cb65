#include "platform/sim/sim_events.hpp"

namespace floatmere::sim {

SimEvents::SimEvents(SimClock& clock, SimAgent& agent, SimAccessibility& accessibility)
    : clock_(clock), agent_(agent), accessibility_(accessibility) {}

EventTapRef SimEvents::createTap(EventTapLocation, std::uint64_t, EventTapCallback, void*) {
    return nullptr;
}
void SimEvents::addTapToMainRunLoop(const EventTapRef&) {}
void SimEvents::enableTap(const EventTapRef&, bool) {}
std::unique_ptr<Event> SimEvents::copy(const Event&) { return nullptr; }
void SimEvents::post(EventTapLocation, const Event&) {}

}  // namespace floatmere::sim
