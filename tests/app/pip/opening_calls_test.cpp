// What each tick of the opening glide costs in calls to other processes: up
// to 120 ticks a second run on the main thread, between the user's events.
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/pip/watcher_fixture.hpp"
#include "tests/support/calls_print.hpp"

using namespace floatmere;
using namespace floatmere::testing;
using Calls = sim::SimDesktop::Calls;

namespace {

class OpeningCallsTest : public PiPDesktopTest {
protected:
    // What each tick of the glide started at `started` costs, until it ends;
    // the clock stops half way between ticks.
    std::vector<Calls> eachTick(double started) {
        std::vector<Calls> ticks;
        while (gliding()) {
            const auto before = desktop.calls();
            desktop.clock.advance(started + (static_cast<double>(ticks.size()) + 1.5) * kTick - desktop.clock.now());
            ticks.push_back(desktop.calls() - before);
        }
        return ticks;
    }
};

TEST_F(OpeningCallsTest, EachTickCostsAtMostThreeCallsAndTheLastFour) {
    const Calls waiting{1, 0, 0, 1, 0};   // the width, the window list
    const Calls takeOver{1, 1, 0, 1, 0};  // the width, the window list, the first step
    const Calls gliding{1, 1, 0, 0, 0};   // the width, the step
    const Calls last{2, 2, 0, 0, 0};      // the width, the last step, the target, where it went
    for (const bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "soft" : "spring");
        // The window server shows the window on its final frame at once: the
        // glide waits ten ticks before it takes over.
        const Rect final(1200, 700, 480, 270);
        const int window = open(final);
        const auto beforeStart = desktop.calls();
        const double started = desktop.clock.now();
        animateOpening(window, final, {40, 60}, soft);
        // The agent's process is asked for once, when the glide starts.
        EXPECT_EQ(desktop.calls() - beforeStart, (Calls{0, 0, 0, 0, 1}));

        const std::vector<Calls> ticks = eachTick(started);
        ASSERT_GT(ticks.size(), 12u);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            const Calls expected = i < 9 ? waiting : i == 9 ? takeOver : i + 1 < ticks.size() ? gliding : last;
            EXPECT_EQ(ticks[i], expected);
        }
        EXPECT_EQ(frameOf(window).origin, (Point{40, 60}));
        desktop.agent.close(window);
    }
}

TEST_F(OpeningCallsTest, ATickThatAlsoSetsTheSizeCostsAtMostThree) {
    const Calls waiting{1, 0, 0, 1, 0};   // the width, the window list
    const Calls takeOver{1, 1, 0, 1, 0};  // the width, the window list, the first step (its size is the window's)
    const Calls gliding{1, 2, 0, 0, 0};   // the width, the size, the position
    const Calls readBack{2, 0, 0, 0, 0};  // after the exact frame: where it went and what size it became
    for (const bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "soft" : "spring");
        const Rect final(1200, 700, 480, 270);
        const int window = open(final);
        const auto beforeStart = desktop.calls();
        const double started = desktop.clock.now();
        animateOpening(window, final, {280, 195}, soft, Rect(40, 60, 960, 540));
        // The registry, and once for this window whether its size can be set.
        EXPECT_EQ(desktop.calls() - beforeStart, (Calls{1, 0, 0, 0, 1}));

        const std::vector<Calls> ticks = eachTick(started);
        ASSERT_GT(ticks.size(), 12u);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            SCOPED_TRACE("tick " + std::to_string(i + 1));
            const Calls expected = i < 9 ? waiting : i == 9 ? takeOver : i + 1 < ticks.size() ? gliding : readBack;
            EXPECT_EQ(ticks[i], expected);
            EXPECT_LE(ticks[i].total(), 3);
        }
        EXPECT_EQ(frameOf(window), Rect(40, 60, 960, 540));
        desktop.agent.close(window);
    }
}

}  // namespace
