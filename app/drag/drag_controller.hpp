#pragma once
// Free dragging: an active session event tap withholds a left press inside a
// PiP window and moves the window itself, so that the agent never snaps it to
// a corner. Presses that turn out to be clicks are replayed.
#include <memory>
#include <variant>

#include "app/core/log.hpp"
#include "app/core/platform.hpp"
#include "app/pip/pip_lookup.hpp"
#include "app/placement/placement.hpp"

namespace floatmere {

class DragController {
public:
    struct Pending {
        PiPWindow window;
        Point pressLocation;
        std::unique_ptr<Event> pressEvent;  // owned copy, kept for the replay
    };
    struct Dragging {
        PiPWindow window;
        Point grabOffset;  // pointer offset inside the window, constant for the drag
    };
    struct Idle {};
    using State = std::variant<Idle, Pending, Dragging>;

    DragController(const Platform& platform, PiPLookup& lookup, Placement& placement, Log& log);

    // Creates and installs the tap; true when a tap exists afterwards.
    bool start();
    // The tap callback's logic: the event to let it pass, or null to swallow it.
    Event* handle(EventType type, Event& event);

    bool enabled = true;

    const State& state() const { return state_; }
    bool hasTap() const { return tap_ != nullptr; }
};

}  // namespace floatmere
