// What the hit test keeps of the agent's windows, and when it reads them
// again, with events that name no window under the pointer.
#include "app/pip/pip_hit_test.hpp"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.hpp"
#include "tests/support/calls_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;
using Calls = sim::SimDesktop::Calls;

namespace {

constexpr Calls kNone{};
constexpr Calls kFrameRead{2, 0, 0, 0, 0};

class PiPHitTestTest : public ::testing::Test {
protected:
    PiPHitTestTest() {
        desktop.accessibility.trusted = true;
        window = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
        desktop.clock.runDue();
        hitTest.learnWindows();  // reads the open window
    }

    // What deciding a press at `at` costs, and whether it lands on the window.
    Calls pressAt(Point at, bool onTheWindow) {
        const auto before = desktop.calls();
        const auto found = hitTest.windowAt(at, 0);
        EXPECT_EQ(found.has_value(), onTheWindow) << at.x << ", " << at.y;
        return desktop.calls() - before;
    }
    // The agent's notification about the window, as the watcher passes it on.
    void notified() { hitTest.agentWindowSeen(element(), *desktop.agent.pid()); }
    AXElementRef element() { return desktop.accessibility.windowElement(window); }

    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    Platform platform = desktop.platform();
    Log log{platform.clock, platform.environment};
    PiPActivity activity;
    PiPLookup lookup{platform.workspace, platform.accessibility, activity, log};
    PiPHitTest hitTest{platform.clock, platform.accessibility, platform.windowServer, lookup, activity};
    int window = 0;
};

TEST_F(PiPHitTestTest, ItsOwnMoveIsKnownAndTheAgentsIsReadOnceTheAgentIsQuiet) {
    EXPECT_EQ(pressAt({50, 50}, false), kNone);
    EXPECT_EQ(pressAt({260, 190}, true), kFrameRead);
    // Floatmere moves the window: the notification that follows is its echo.
    lookup.moveWindow(element(), {500, 400}, desktop.clock.now());
    notified();
    EXPECT_EQ(pressAt({260, 190}, false), kNone);
    EXPECT_EQ(pressAt({600, 450}, true), kFrameRead);
    // The agent moves it: until it has been quiet a while, a press anywhere
    // reads it first...
    desktop.clock.advance(1);
    desktop.agent.move(window, {900, 500});
    notified();
    EXPECT_EQ(pressAt({600, 450}, false), kFrameRead);
    notified();
    // ... then it is read once, off the press's path, and known again.
    const auto before = desktop.calls();
    desktop.clock.advance(1);
    EXPECT_EQ(desktop.calls() - before, kFrameRead);
    EXPECT_EQ(pressAt({600, 450}, false), kNone);
    EXPECT_EQ(pressAt({1000, 550}, true), kFrameRead);
}

TEST_F(PiPHitTestTest, ChangedFramesWaitWhileTheUserHoldsAWindowOrThePermissionIsMissing) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "permission missing");
        activity.setHeld(held);
        desktop.accessibility.trusted = held;
        desktop.agent.move(window, {held ? 900.0 : 100.0, 500});
        notified();
        auto before = desktop.calls();
        desktop.clock.advance(2);
        EXPECT_EQ(desktop.calls() - before, kNone);
        activity.setHeld(false);
        desktop.accessibility.trusted = true;
        before = desktop.calls();
        desktop.clock.advance(1);
        EXPECT_EQ(desktop.calls() - before, kFrameRead);
        // Known where it went: a press elsewhere asks nobody.
        EXPECT_EQ(pressAt({50, 50}, false), kNone);
    }
}

TEST_F(PiPHitTestTest, ANumberIsTakenForAWindowOnlyWhereTheListAndTheFrameAgree) {
    // A second window opens: the system's animation shows it over the first
    // window's place, where the agent's frame of the first window lies.
    const int second = desktop.agent.open(Rect(900, 500, 320, 180), Rect(0, 0, 640, 360), 0.5);
    hitTest.agentWindowSeen(desktop.accessibility.windowElement(second), *desktop.agent.pid());
    desktop.clock.advance(0.05);
    const Point onFirst{260, 190};
    const auto shownThere = desktop.windowServer.windowNumberAt(onFirst);
    ASSERT_EQ(shownThere, second);
    auto found = hitTest.windowAt(onFirst, shownThere);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->element->isSameElement(*element()));
    // Once the animation is over, a press on each window costs its frame
    // (and the list's copy for a number not seen before), no more.
    desktop.clock.advance(1);
    for (const int w : {window, second}) {
        const Point at = desktop.agent.window(w)->frame.center();
        const auto before = desktop.calls();
        found = hitTest.windowAt(at, desktop.windowServer.windowNumberAt(at));
        ASSERT_TRUE(found.has_value()) << w;
        EXPECT_TRUE(found->element->isSameElement(*desktop.accessibility.windowElement(w))) << w;
        EXPECT_LE((desktop.calls() - before).total(), 3) << w;
    }
}

TEST_F(PiPHitTestTest, BeyondTheWindowsItKeepsTheAgentIsAskedForItsList) {
    // The agent announces more windows than are kept (none of them closes
    // with a word): what is known may lack one, so the agent is asked.
    for (std::size_t i = 0; i < PiPHitTest::kMostWindows; ++i) {
        window = desktop.agent.open(Rect(1000, 600, 100, 60), std::nullopt, 0);
        desktop.agent.close(window);
        notified();
    }
    // The registry, the agent's list and the frame of the one window in it.
    EXPECT_EQ(pressAt({50, 50}, false), (Calls{3, 0, 0, 0, 1}));
    // Known complete again.
    EXPECT_EQ(pressAt({50, 50}, false), kNone);
    EXPECT_EQ(pressAt({260, 190}, true), kFrameRead);
}

}  // namespace
