// What each tick of the opening glide costs in calls to other processes: up
// to 120 ticks a second, each handing its calls to the background writer, so
// that the main thread, between the user's events, waits for none of them.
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

TEST_F(OpeningCallsTest, EachTickCostsOneWriteAndTheLastTheFrameItMade) {
    const Calls waiting{2, 0, 0, 1, 0};   // the frame, for its width; the window list
    const Calls takeOver{2, 1, 0, 1, 0};  // the same, and the first step
    const Calls gliding{0, 1, 0, 0, 0};   // the step
    const Calls last{2, 1, 0, 0, 0};      // the target, then the frame it made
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

TEST_F(OpeningCallsTest, ATickThatAlsoSetsTheSizeCostsTwoWrites) {
    const Calls waiting{2, 0, 0, 1, 0};   // the frame, for its width; the window list
    const Calls takeOver{2, 1, 0, 1, 0};  // the same, and the first step (its size is the window's)
    const Calls gliding{0, 2, 0, 0, 0};   // the size, the position
    const Calls last{2, 2, 0, 0, 0};      // the exact frame, then what it became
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
            const Calls expected = i < 9 ? waiting : i == 9 ? takeOver : i + 1 < ticks.size() ? gliding : last;
            EXPECT_EQ(ticks[i], expected);
        }
        EXPECT_EQ(frameOf(window), Rect(40, 60, 960, 540));
        desktop.agent.close(window);
    }
}

}  // namespace
