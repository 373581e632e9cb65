#include "platform/sim/sim_events.hpp"

#include <algorithm>

#include "platform/sim/sim_accessibility.hpp"
#include "platform/sim/sim_agent.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_screens.hpp"
#include "platform/sim/sim_window_server.hpp"

namespace floatmere::sim {

std::int64_t SimEvent::integerValueField(int field) const {
    for (const auto& [key, value] : fields_)
        if (key == field) return value;
    return 0;
}

void SimEvent::setIntegerValueField(int field, std::int64_t value) {
    for (auto& [key, stored] : fields_)
        if (key == field) {
            stored = value;
            return;
        }
    fields_.emplace_back(field, value);
}

class SimEvents::SimTap final : public EventTap {
public:
    SimTap(EventTapLocation location, std::uint64_t mask, EventTapCallback callback, void* userInfo)
        : location(location), mask(mask), callback(callback), userInfo(userInfo) {}

    EventTapLocation location;
    std::uint64_t mask;
    EventTapCallback callback;
    void* userInfo;
    bool enabled = true;  // taps are enabled when created
    bool inRunLoop = false;
};

SimEvents::SimEvents(SimClock& clock, SimAgent& agent, SimAccessibility& accessibility, const SimScreens& screens,
                     const SimWindowServer& windowServer)
    : clock_(clock), agent_(agent), accessibility_(accessibility), screens_(screens), windowServer_(windowServer) {}

Point SimEvents::mouseLocation() const {
    // The pointer is kept in the event stream's space; the screen space has
    // its origin at the bottom-left of the primary display.
    const auto& list = screens_.list();
    const double primaryHeight = list.empty() ? 0 : list.front().frame.height();
    return Point{pointer_.x, primaryHeight - pointer_.y};
}

SimEvents::SimTap* SimEvents::simTap(const EventTapRef& tap) { return dynamic_cast<SimTap*>(tap.get()); }

EventTapRef SimEvents::createTap(EventTapLocation location, std::uint64_t mask, EventTapCallback callback,
                                 void* userInfo) {
    // Active taps need the Accessibility permission; the HID level needs root.
    if (!accessibility_.isProcessTrusted() || tapsRefused || location == EventTapLocation::hid || !callback)
        return nullptr;
    auto tap = std::make_shared<SimTap>(location, mask, callback, userInfo);
    // Head insertion: before every other tap of its location.
    std::erase_if(taps_, [](const auto& t) { return t.expired(); });
    const auto at =
        std::find_if(taps_.begin(), taps_.end(), [&](const auto& t) { return t.lock()->location >= location; });
    taps_.insert(at, tap);
    return tap;
}

void SimEvents::addTapToMainRunLoop(const EventTapRef& tap) {
    auto* t = simTap(tap);
    if (!t || t->inRunLoop) return;
    t->inRunLoop = true;
    runLoopSources_.push_back(std::static_pointer_cast<SimTap>(tap));
}

void SimEvents::enableTap(const EventTapRef& tap, bool enable) {
    if (auto* t = simTap(tap)) t->enabled = enable;
}

SimEvent SimEvents::simCopy(const Event& event) {
    if (const auto* e = dynamic_cast<const SimEvent*>(&event)) return *e;
    SimEvent e(event.type(), event.location(), 0);
    e.setUserData(event.userData());
    return e;
}

std::unique_ptr<Event> SimEvents::copy(const Event& event) {
    if (copiesFail) return nullptr;
    return std::make_unique<SimEvent>(simCopy(event));
}

void SimEvents::post(EventTapLocation location, const Event& event) {
    ++posts;
    enter(simCopy(event), location, clock_.now());
}

std::int64_t SimEvents::windowNumberField(Point location) const {
    return windowNumbers ? windowServer_.windowNumberAt(location) : 0;
}

void SimEvents::inject(EventType type, Point location) { inject(type, location, clock_.outsideNow()); }

void SimEvents::inject(EventType type, Point location, double enteredAt) {
    SimEvent event(type, location, enteredAt);
    if (type == EventType::leftMouseDown || type == EventType::leftMouseUp)
        event.setIntegerValueField(kMouseEventClickStateField, 1);
    event.setIntegerValueField(kMouseEventWindowUnderMousePointerField, windowNumberField(location));
    pointer_ = location;
    if (type == EventType::leftMouseDown) buttonDown_ = true;
    if (type == EventType::leftMouseUp) buttonDown_ = false;
    enter(std::move(event), EventTapLocation::hid, enteredAt);
}

void SimEvents::move(Point location) {
    pointer_ = location;
    SimEvent event(EventType::mouseMoved, location, clock_.now());
    event.setIntegerValueField(kMouseEventWindowUnderMousePointerField, windowNumberField(location));
    enter(std::move(event), EventTapLocation::hid, clock_.now());
}

void SimEvents::disableTaps(EventType reason) {
    for (const auto& tap : liveTaps()) {
        if (!tap->enabled) continue;
        tap->enabled = false;
        if (!tap->inRunLoop) continue;
        SimEvent notice(reason, pointer_, clock_.now());
        tap->callback(reason, notice, tap->userInfo);
    }
}

bool SimEvents::hasTap() const { return !liveTaps().empty(); }

bool SimEvents::tapEnabled() const {
    const auto taps = liveTaps();
    return std::any_of(taps.begin(), taps.end(), [](const auto& t) { return t->enabled; });
}

std::vector<std::shared_ptr<SimEvents::SimTap>> SimEvents::liveTaps() const {
    std::vector<std::shared_ptr<SimTap>> live;
    for (const auto& t : taps_)
        if (auto tap = t.lock()) live.push_back(std::move(tap));
    return live;
}

void SimEvents::enter(SimEvent event, EventTapLocation at, double time) {
    queue_.push_back(Queued{std::move(event), at, time});
    if (running_) return;
    running_ = true;
    while (!queue_.empty()) {
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        pass(next.event, next.enteredAt, next.enteredTime);
    }
    running_ = false;
}

void SimEvents::pass(SimEvent& event, EventTapLocation enteredAt, double enteredTime) {
    const auto type = event.type();
    const bool leftButton =
        type == EventType::leftMouseDown || type == EventType::leftMouseDragged || type == EventType::leftMouseUp;
    // A snapshot: a callback may create or drop taps.
    for (const auto& tap : liveTaps()) {
        if (tap->location < enteredAt || !tap->inRunLoop || !tap->enabled) continue;
        if ((tap->mask & eventMaskBit(type)) == 0) continue;
        Event* result = tap->callback(type, event, tap->userInfo);
        if (leftButton) {
            tapLatencyLast_ = clock_.now() - enteredTime;
            tapLatencyMax_ = std::max(tapLatencyMax_, tapLatencyLast_);
        }
        if (!result) return;  // swallowed
        if (result != &event) event = simCopy(*result);
    }
    reach(event);
}

void SimEvents::reach(const SimEvent& event) {
    const auto type = event.type();
    if (type != EventType::leftMouseDown && type != EventType::leftMouseDragged && type != EventType::leftMouseUp)
        return;
    ReceivedEvent received{type, event.location(), std::nullopt, event.userData() != 0};
    if (const auto* window = agent_.windowAt(event.location())) received.window = window->number;
    received_.push_back(received);
    if (receiver_) receiver_(received);
}

}  // namespace floatmere::sim
