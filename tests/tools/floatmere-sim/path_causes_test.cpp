// What moved a window, as the desktop picture tells it: a stretch per cause,
// and after a display change a rescue only when the window was then out of
// view.
#include "tools/floatmere-sim/path_causes.hpp"

#include <gtest/gtest.h>

#include "platform/sim/sim_clock.hpp"

using namespace floatmere;
using Cause = sim::PathCauses::Cause;

namespace {

const std::vector<Screen> kLaptop{Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}};

// Where each of a window's stretches starts, and what kind it is.
using Stretches = std::vector<std::pair<std::size_t, sim::PathKind>>;

Stretches stretches(const sim::PathCauses& causes, int window) {
    Stretches out;
    const sim::PathSegments segments = causes.segments();
    for (const auto& s : segments.at(window)) out.emplace_back(s.from, s.kind);
    return out;
}

TEST(PathCausesTest, EachCauseStartsAStretchWhereTheWindowIs) {
    sim::SimClock clock;
    sim::SimAgent agent(clock);
    sim::PathCauses causes;
    causes.begin(Cause::glide, agent);
    const int n = agent.open(Rect(1100, 630, 320, 180), std::nullopt, 0);
    agent.move(n, Point{60, 80});  // the opening glide
    causes.end(agent, kLaptop);
    causes.begin(Cause::drag, agent);
    agent.move(n, Point{200, 200});
    causes.end(agent, kLaptop);
    causes.begin(Cause::drag, agent);  // the same cause goes on
    agent.move(n, Point{300, 200});
    causes.end(agent, kLaptop);
    causes.begin(Cause::glide, agent);  // nothing moved it: no stretch of its own
    causes.begin(Cause::drag, agent);
    agent.move(n, Point{400, 200});
    causes.end(agent, kLaptop);

    EXPECT_EQ(stretches(causes, n), (Stretches{{0, sim::PathKind::glide}, {1, sim::PathKind::drag}}));
}

TEST(PathCausesTest, AfterADisplayChangeAWindowOutOfViewIsRescued) {
    sim::SimClock clock;
    sim::SimAgent agent(clock);
    sim::PathCauses causes;
    causes.begin(Cause::glide, agent);
    const int n = agent.open(Rect(2940, 110, 320, 180), std::nullopt, 0);  // on a second display
    causes.end(agent, kLaptop);
    // The second display goes: the window is off every display, and glides
    // back (its opening did not move it: that stretch gives way).
    causes.begin(Cause::displays, agent);
    causes.end(agent, kLaptop);
    agent.move(n, Point{60, 80});
    causes.end(agent, kLaptop);
    // It comes back: the window is in view, and glides to its place there.
    const std::vector<Screen> docked{kLaptop[0], Screen{Rect(1440, -180, 1920, 1080), Rect(1440, -180, 1920, 1055)}};
    causes.begin(Cause::displays, agent);
    agent.move(n, Point{2940, 110});
    causes.end(agent, docked);

    EXPECT_EQ(stretches(causes, n), (Stretches{{0, sim::PathKind::rescue}, {1, sim::PathKind::glide}}));
}

}  // namespace
