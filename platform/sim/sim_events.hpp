#pragma once
// The session's event stream: left-button events pass the active event taps
// in order, then, unless swallowed, reach the window under the pointer.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimClock;
class SimAgent;
class SimAccessibility;

class SimEvents final : public Events {
public:
    SimEvents(SimClock& clock, SimAgent& agent, SimAccessibility& accessibility);

    EventTapRef createTap(EventTapLocation location, std::uint64_t mask, EventTapCallback callback,
                          void* userInfo) override;
    void addTapToMainRunLoop(const EventTapRef& tap) override;
    void enableTap(const EventTapRef& tap, bool enable) override;
    std::unique_ptr<Event> copy(const Event& event) override;
    void post(EventTapLocation location, const Event& event) override;

private:
    SimClock& clock_;
    SimAgent& agent_;
    SimAccessibility& accessibility_;
};

}  // namespace floatmere::sim
