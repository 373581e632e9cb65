// Free dragging end to end: the user's mouse events go through the simulated
// session, past the controller's tap, to the PiP agent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/app/drag/drag_fixture.hpp"

using namespace floatmere;

namespace {

constexpr auto down = EventType::leftMouseDown;
constexpr auto dragged = EventType::leftMouseDragged;
constexpr auto up = EventType::leftMouseUp;

class FreeDragTest : public test::DragFixture {
protected:
    FreeDragTest() { EXPECT_TRUE(start()); }

    // Press at `from`, drag in steps to `to`, release there, 1/64 s apart.
    void dragGesture(Point from, Point to, int steps) {
        desktop.events.inject(down, from);
        for (int i = 1; i <= steps; ++i) {
            desktop.clock.advance(1.0 / 64);
            const double t = static_cast<double>(i) / steps;
            desktop.events.inject(dragged, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        desktop.clock.advance(1.0 / 64);
        desktop.events.inject(up, to);
        desktop.clock.runDue();
    }
};

TEST_F(FreeDragTest, DraggedWindowStaysExactlyWhereThePointerPutsIt) {
    dragGesture({200, 150}, {700.5, 500.25}, 30);  // grab offset (100, 50)
    EXPECT_EQ(frame(), Rect(600.5, 450.25, 320, 180));
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{760.5, 540.25}));
    EXPECT_TRUE(desktop.events.received().empty());
    EXPECT_EQ(desktop.agentInput.clicks(), 0);
    const auto lines = logMessages();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "drag started on PiP window at (100.0, 100.0, 320.0, 180.0)");
    EXPECT_EQ(lines[2], "drag ended, PiP placed at (600.5, 450.25, 320.0, 180.0)");
    // Every step of the way the window kept the grab offset: each place it
    // took is one the pointer gave, at most one per refresh of the display
    // over the 29/64 s from the first drag event to the last, and the release.
    const auto& path = desktop.agent.window(window)->path;
    ASSERT_GE(path.size(), 3u);
    EXPECT_LE(path.size(), 2u + 1 + 29 * 60 / 64 + 1);  // opened, the drag, the release
    EXPECT_EQ(path.back(), frame());
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        const double step = (path[i].minX() + 100 - 200) / ((700.5 - 200) / 30);
        EXPECT_NEAR(step, std::round(step), 1e-9) << i;
        EXPECT_NEAR(path[i].minY() + 50, 150 + (500.25 - 150) * std::round(step) / 30, 1e-9) << i;
    }
}

TEST_F(FreeDragTest, TheWindowFollowsWhenTheDisplaysChangeOrTheirRefreshStops) {
    const Screen laptop{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)};
    const struct {
        const char* what;
        std::vector<Screen> displays;
        // Writes over the half second of drag after the change, and the
        // longest a resting place waits.
        std::size_t fewestWrites;
        double longestWait;
    } cases[] = {
        // The link pacing the writes stops; a new one paces them at once.
        {"a display plugged in", {laptop, Screen{Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055)}}, 29, 1.0 / 60},
        // None to pace them: a place never waits beyond 50 ms.
        {"the last display gone", {}, 8, DragController::kLongestWithoutRefresh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.screens.set({laptop});
        desktop.agent.move(window, {100, 100});
        desktop.events.inject(down, {200, 150});
        desktop.clock.advance(1.0 / 64);
        desktop.events.inject(dragged, {210, 150});
        desktop.screens.set(c.displays);
        const auto& path = desktop.agent.window(window)->path;
        const std::size_t before = path.size();
        for (int i = 1; i <= 32; ++i) {
            desktop.clock.advance(1.0 / 64);
            desktop.events.inject(dragged, {210.0 + 10 * i, 150});
        }
        EXPECT_GE(path.size() - before, c.fewestWrites);
        EXPECT_LE(path.size() - before, 32u);
        // The pointer rests: its place is written all the same.
        desktop.clock.advance(c.longestWait);
        EXPECT_EQ(frame(), Rect(430, 100, 320, 180));
        desktop.events.inject(up, {530, 150});
        desktop.clock.runDue();
        EXPECT_EQ(frame(), Rect(430, 100, 320, 180));
    }
}

TEST_F(FreeDragTest, WithFreeDraggingOffTheAgentDragsAndSnapsToACorner) {
    controller.setEnabled(false);
    dragGesture({200, 150}, {700, 500}, 10);
    // Visible frame (0, 25, 1440, 805); the centre (760, 540) lies right of
    // and below its middle: bottom-right corner, 16 points in.
    EXPECT_EQ(frame(), Rect(1440 - 16 - 320, 830 - 16 - 180, 320, 180));
    EXPECT_EQ(lastCenter(), std::nullopt);
    const auto& got = desktop.events.received();
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got.front().type, down);
    EXPECT_EQ(got.back().type, up);
    for (const auto& e : got) {
        EXPECT_FALSE(e.marked);
        EXPECT_EQ(e.window, window);
    }
    EXPECT_EQ(desktop.agentInput.clicks(), 0);
    EXPECT_EQ(logMessages(), std::vector<std::string>{"event tap active"});
}

TEST_F(FreeDragTest, AClickReachesTheAgentAsOneMarkedClickAtThePressLocation) {
    desktop.events.inject(down, {200, 150});
    desktop.clock.advance(0.1);
    desktop.events.inject(up, {200, 150});
    const auto& got = desktop.events.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, down);
    EXPECT_EQ(got[1].type, up);
    for (const auto& e : got) {
        EXPECT_EQ(e.location, (Point{200, 150}));
        EXPECT_EQ(e.window, window);
        EXPECT_TRUE(e.marked);
    }
    EXPECT_EQ(desktop.agentInput.clicks(), 1);
    EXPECT_FALSE(desktop.agentInput.playing(window));
    EXPECT_EQ(frame(), kFrame);
    EXPECT_TRUE(std::holds_alternative<DragController::Idle>(controller.state()));

    // A second click with a wobble below the threshold toggles playback back.
    desktop.events.inject(down, {300, 200});
    desktop.events.inject(dragged, {302, 201});
    desktop.events.inject(up, {302, 201});
    EXPECT_EQ(desktop.agentInput.clicks(), 2);
    EXPECT_TRUE(desktop.agentInput.playing(window));
    EXPECT_EQ(desktop.events.received().size(), 4u);
    EXPECT_EQ(frame(), kFrame);
}

TEST_F(FreeDragTest, APressOnTheEdgeBandPassesToTheAgentWhichResizes) {
    dragGesture({105, 150}, {85, 150}, 4);  // the left edge, 20 points outwards
    EXPECT_EQ(logMessages()[1], "press on PiP edge -> resize, passing through");
    const auto& got = desktop.events.received();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got.front().type, down);
    EXPECT_EQ(got.front().location, (Point{105, 150}));
    EXPECT_FALSE(got.front().marked);
    // The right edge stays; the aspect ratio is kept.
    EXPECT_EQ(frame(), Rect(80, 100, 340, 191.25));
    EXPECT_EQ(lastCenter(), std::nullopt);
    EXPECT_EQ(desktop.agentInput.clicks(), 0);
}

TEST_F(FreeDragTest, TheEndOfAResizeIsRememberedOnceTheWindowHasSettled) {
    dragGesture({105, 150}, {85, 150}, 4);  // the left edge, 20 points outwards
    ASSERT_EQ(frame(), Rect(80, 100, 340, 191.25));
    EXPECT_EQ(lastCenter(), std::nullopt);  // still settling

    const auto before = desktop.calls();
    desktop.clock.advance(DragController::kResizeSettleTime);
    // Its frame read back once: position and size.
    EXPECT_EQ(desktop.calls() - before, (sim::SimDesktop::Calls{2, 0, 0, 0, 0}));
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{250.0, 195.625}));
    EXPECT_EQ(desktop.preferences.standard().object("lastSize"), PlistValue(PlistArray{340.0, 191.25}));
    EXPECT_EQ(logMessages().back(), "resize ended, PiP placed at (80.0, 100.0, 340.0, 191.25)");
    desktop.clock.advance(5);
    EXPECT_EQ(desktop.calls() - before, (sim::SimDesktop::Calls{2, 0, 0, 0, 0}));

    // A click on the edge band is the agent's click, not a resize: nothing
    // more is remembered, whatever the window's place.
    desktop.agent.move(window, {300, 300});
    desktop.clock.runDue();
    const auto lines = logMessages().size();
    desktop.events.inject(down, {305, 400});
    desktop.events.inject(up, {305, 400});
    desktop.clock.advance(1);
    EXPECT_EQ(desktop.agentInput.clicks(), 1);
    EXPECT_EQ(logMessages().size(), lines + 1);  // the press on the edge
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{250.0, 195.625}));
}

TEST_F(FreeDragTest, APressAwayFromAnyPiPWindowGoesElsewhere) {
    desktop.events.inject(down, {800, 600});
    desktop.events.inject(up, {800, 600});
    const auto& got = desktop.events.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, std::nullopt);
    EXPECT_EQ(desktop.agentInput.clicks(), 0);
}

TEST_F(FreeDragTest, DragsOfTwoWindowsAreRememberedOneAfterTheOther) {
    const int second = desktop.agent.open(Rect(900, 500, 400, 225), std::nullopt, 0);
    desktop.clock.runDue();
    dragGesture({1000, 600}, {300, 700}, 5);  // grab offset (100, 100)
    EXPECT_EQ(desktop.agent.window(second)->frame, Rect(200, 600, 400, 225));
    EXPECT_EQ(frame(), kFrame);
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{400.0, 712.5}));
    dragGesture({260, 190}, {1200, 80}, 5);
    EXPECT_EQ(frame(), Rect(1040, -10, 320, 180));
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{1200.0, 80.0}));
}

}  // namespace
