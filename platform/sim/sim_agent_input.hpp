#pragma once
// What the simulated PiP agent does with the left-button events that reach
// it: a click toggles playback, a press on the 12-point edge band followed by
// drags resizes the window (keeping its aspect ratio), a press elsewhere
// followed by drags moves it, and the release snaps a moved window to the
// nearest corner of its display's visible frame, 16 points in.
#include <optional>
#include <set>

#include "app/core/geometry.hpp"
#include "platform/sim/sim_events.hpp"

namespace floatmere::sim {

class SimAgent;
class SimScreens;

class SimAgentInput {
public:
    static constexpr double kEdgeBand = 12;
    static constexpr double kCornerInset = 16;
    static constexpr double kMinimumWidth = 160;

    SimAgentInput(SimAgent& agent, const SimScreens& screens) : agent_(agent), screens_(screens) {}

    void receive(const ReceivedEvent& event);

    // Complete clicks in PiP windows.
    int clicks() const { return clicks_; }
    // Windows play from the start; each click toggles.
    bool playing(int window) const { return !paused_.contains(window); }

private:
    enum class Gesture { move, resize };
    struct Press {
        int window = 0;
        Point location;
        Rect frame;  // at the press
        Gesture gesture = Gesture::move;
        int horizontal = 0;  // edge grabbed: -1 left, +1 right, 0 neither
        int vertical = 0;    // -1 top, +1 bottom, 0 neither
        bool moved = false;
    };

    void pressed(const ReceivedEvent& event);
    void dragged(Point location);
    void released(const ReceivedEvent& event);
    void resize(Point location);
    void snapToCorner(int window);

    SimAgent& agent_;
    const SimScreens& screens_;
    std::optional<Press> press_;
    int clicks_ = 0;
    std::set<int> paused_;
};

}  // namespace floatmere::sim
