#pragma once
// The session's event stream: left-button events pass the active event taps
// in order, then, unless swallowed, reach the window under the pointer.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimClock;
class SimAgent;
class SimAccessibility;
class SimScreens;
class SimWindowServer;

// kCGMouseEventClickState: 1 on the press and release of a single click.
inline constexpr int kMouseEventClickStateField = 1;
// kCGEventSourceUserData: a 64-bit field ordinary input events carry as 0.
inline constexpr int kEventSourceUserDataField = 42;
// kCGMouseEventWindowUnderMousePointer: the number of the window under the pointer.
inline constexpr int kMouseEventWindowUnderMousePointerField = 91;

// One event of the session (a CGEvent): its type, pointer location, time and
// integer fields. Fields never set read as 0.
class SimEvent final : public Event {
public:
    SimEvent(EventType type, Point location, double timestamp)
        : type_(type), location_(location), timestamp_(timestamp) {}

    EventType type() const override { return type_; }
    Point location() const override { return location_; }
    std::int64_t userData() const override { return integerValueField(kEventSourceUserDataField); }
    void setUserData(std::int64_t value) override { setIntegerValueField(kEventSourceUserDataField, value); }
    std::int64_t windowUnderPointer() const override {
        return integerValueField(kMouseEventWindowUnderMousePointerField);
    }
    std::int64_t integerValueField(int field) const;
    void setIntegerValueField(int field, std::int64_t value);
    double timestamp() const { return timestamp_; }

private:
    EventType type_;
    Point location_;
    double timestamp_;
    // An event carries a few fields: a flat list reads fastest.
    std::vector<std::pair<int, std::int64_t>> fields_;
};

// A left-button event that passed every tap, as the window under the pointer
// got it: the agent's window number, or none when it hit no PiP window.
struct ReceivedEvent {
    EventType type = EventType::null;
    Point location;
    std::optional<int> window;
    bool marked = false;  // carried a non-zero user-data field
};

class SimEvents final : public Events {
public:
    SimEvents(SimClock& clock, SimAgent& agent, SimAccessibility& accessibility, const SimScreens& screens,
              const SimWindowServer& windowServer);

    Point mouseLocation() const override;

    EventTapRef createTap(EventTapLocation location, std::uint64_t mask, EventTapCallback callback,
                          void* userInfo) override;
    void addTapToMainRunLoop(const EventTapRef& tap) override;
    void enableTap(const EventTapRef& tap, bool enable) override;
    std::unique_ptr<Event> copy(const Event& event) override;
    void post(EventTapLocation location, const Event& event) override;
    bool leftButtonDown() const override { return buttonDown_; }

    // The user's mouse: a left-button event (down, dragged or up) enters the
    // stream where hardware events do, carrying the number of the window
    // under the pointer, at the time outside the main thread
    // (`SimClock::outsideNow`) or at `enteredAt`: when the main thread was
    // busy then, the taps see it once it is free, now.
    void inject(EventType type, Point location);
    void inject(EventType type, Point location, double enteredAt);
    // The user moves the mouse with no button held (global display space).
    void move(Point location);
    // Where the pointer is, in global display space.
    Point pointer() const { return pointer_; }
    // The system switches every enabled tap off and tells each tap's callback
    // why (tapDisabledByTimeout or tapDisabledByUserInput).
    void disableTaps(EventType reason);

    // Where the events that pass every tap go.
    void setReceiver(std::function<void(const ReceivedEvent&)> receiver) { receiver_ = std::move(receiver); }
    // Every left-button event that reached the end of the stream, in order.
    const std::vector<ReceivedEvent>& received() const { return received_; }

    // The application's process has ended: its run loop goes, and with it
    // every tap that only the run loop kept.
    void processEnded() { runLoopSources_.clear(); }

    // Whether a tap exists, and whether one is enabled.
    bool hasTap() const;
    bool tapEnabled() const;

    // The longest time, in seconds, from a left-button event entering the
    // stream to a tap's callback handing it back: what the pointer waited.
    double tapLatencyMax() const { return tapLatencyMax_; }
    // The same for the last such event that a tap's callback handed back.
    double tapLatencyLast() const { return tapLatencyLast_; }

    bool copiesFail = false;  // CGEventCreateCopy fails
    int posts = 0;            // events posted by the application
    // Whether the taps see the number of the window under the pointer in
    // mouse events, or 0, as a tap at the session's entry may.
    bool windowNumbers = true;
    // No active tap can be made even with the Accessibility permission, as
    // when the permission's entry belongs to an earlier copy of the program.
    bool tapsRefused = false;

private:
    class SimTap;
    struct Queued {
        SimEvent event;
        EventTapLocation enteredAt;
        double enteredTime;
    };

    static SimTap* simTap(const EventTapRef& tap);
    static SimEvent simCopy(const Event& event);
    // Queues the event; the first caller runs the stream until it is empty,
    // so that events posted from a tap callback follow the current one.
    void enter(SimEvent event, EventTapLocation at, double time);
    void pass(SimEvent& event, EventTapLocation enteredAt, double enteredTime);
    // The number the taps see for the window under a point.
    std::int64_t windowNumberField(Point location) const;
    void reach(const SimEvent& event);
    std::vector<std::shared_ptr<SimTap>> liveTaps() const;

    SimClock& clock_;
    SimAgent& agent_;
    SimAccessibility& accessibility_;
    const SimScreens& screens_;
    const SimWindowServer& windowServer_;
    // Taps in stream order; the run loop's sources keep installed taps alive.
    std::vector<std::weak_ptr<SimTap>> taps_;
    std::vector<std::shared_ptr<SimTap>> runLoopSources_;
    std::deque<Queued> queue_;
    bool running_ = false;
    Point pointer_;
    bool buttonDown_ = false;  // the user's left button, as the last press or release left it
    std::function<void(const ReceivedEvent&)> receiver_;
    std::vector<ReceivedEvent> received_;
    double tapLatencyMax_ = 0;
    double tapLatencyLast_ = 0;
};

}  // namespace floatmere::sim
