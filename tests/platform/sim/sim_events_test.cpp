// The simulated session's event stream and the simulated agent's own
// handling of the events that reach it.
#include "platform/sim/sim_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_desktop.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

constexpr auto down = EventType::leftMouseDown;
constexpr auto dragged = EventType::leftMouseDragged;
constexpr auto up = EventType::leftMouseUp;
constexpr std::uint64_t kLeftButton = 0x46;

// A tap callback that notes what it saw and swallows presses when asked.
struct Recorder {
    std::string name;
    std::vector<std::string>* trace;
    bool swallowPresses = false;
    Events* repostTo = nullptr;  // posts a marked copy of each unmarked press

    static Event* callback(EventType type, Event& event, void* userInfo) {
        auto& self = *static_cast<Recorder*>(userInfo);
        const bool marked = event.userData() != 0;
        self.trace->push_back(self.name + ":" + std::to_string(static_cast<std::uint32_t>(type)) + (marked ? "m" : ""));
        if (self.repostTo && type == down && !marked) {
            auto copy = self.repostTo->copy(event);
            copy->setUserData(7);
            self.repostTo->post(EventTapLocation::session, *copy);
            self.trace->push_back(self.name + ":posted");
        }
        return self.swallowPresses && type == down && !marked ? nullptr : &event;
    }
};

class SimEventsTest : public ::testing::Test {
protected:
    SimEventsTest() { desktop.accessibility.trusted = true; }

    EventTapRef install(Recorder& r, std::uint64_t mask = kLeftButton) {
        auto tap = desktop.events.createTap(EventTapLocation::session, mask, &Recorder::callback, &r);
        desktop.events.addTapToMainRunLoop(tap);
        return tap;
    }

    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    std::vector<std::string> trace;
};

TEST_F(SimEventsTest, ActiveTapsNeedThePermission) {
    Recorder r{"a", &trace};
    desktop.accessibility.trusted = false;
    EXPECT_EQ(desktop.events.createTap(EventTapLocation::session, kLeftButton, &Recorder::callback, &r), nullptr);
    EXPECT_FALSE(desktop.events.hasTap());
    desktop.accessibility.trusted = true;
    EXPECT_EQ(desktop.events.createTap(EventTapLocation::hid, kLeftButton, &Recorder::callback, &r), nullptr);
    EXPECT_NE(desktop.events.createTap(EventTapLocation::session, kLeftButton, &Recorder::callback, &r), nullptr);
}

TEST_F(SimEventsTest, TapsDeliverOnlyFromTheRunLoopWhileEnabled) {
    Recorder r{"a", &trace};
    auto tap = desktop.events.createTap(EventTapLocation::session, kLeftButton, &Recorder::callback, &r);
    desktop.events.inject(down, {10, 10});
    EXPECT_TRUE(trace.empty());
    desktop.events.addTapToMainRunLoop(tap);
    desktop.events.inject(up, {10, 10});
    EXPECT_EQ(trace, std::vector<std::string>{"a:2"});
    desktop.events.enableTap(tap, false);
    desktop.events.inject(down, {10, 10});
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_EQ(desktop.events.received().size(), 3u);
    // The run loop keeps an installed tap alive.
    tap.reset();
    EXPECT_TRUE(desktop.events.hasTap());
    EXPECT_FALSE(desktop.events.tapEnabled());
}

TEST_F(SimEventsTest, NewerTapsComeFirstAndASwallowedEventGoesNoFurther) {
    Recorder older{"older", &trace};
    Recorder newer{"newer", &trace, true};
    auto a = install(older);
    auto b = install(newer);
    desktop.events.inject(down, {10, 10});
    desktop.events.inject(up, {10, 10});
    EXPECT_EQ(trace, (std::vector<std::string>{"newer:1", "newer:2", "older:2"}));
    ASSERT_EQ(desktop.events.received().size(), 1u);
    EXPECT_EQ(desktop.events.received()[0].type, up);
}

TEST_F(SimEventsTest, TapsSeeOnlyTheirMask) {
    Recorder r{"a", &trace};
    auto tap = install(r, eventMaskBit(up));
    desktop.events.inject(down, {10, 10});
    desktop.events.inject(dragged, {11, 10});
    desktop.events.inject(up, {11, 10});
    EXPECT_EQ(trace, std::vector<std::string>{"a:2"});
}

TEST_F(SimEventsTest, PostedEventsFollowTheCurrentOneAndPassTheTapsAgain) {
    Recorder r{"a", &trace, true, &desktop.events};
    auto tap = install(r);
    desktop.events.inject(down, {10, 10});
    EXPECT_EQ(trace, (std::vector<std::string>{"a:1", "a:posted", "a:1m"}));
    ASSERT_EQ(desktop.events.received().size(), 1u);
    EXPECT_TRUE(desktop.events.received()[0].marked);
    EXPECT_EQ(desktop.events.posts, 1);
}

TEST_F(SimEventsTest, CopiesKeepEveryFieldAndCanBeMadeToFail) {
    sim::SimEvent e(down, {3, 4}, 12.5);
    e.setUserData(99);
    e.setIntegerValueField(sim::kMouseEventClickStateField, 1);
    auto copy = desktop.events.copy(e);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), down);
    EXPECT_EQ(copy->location(), (Point{3, 4}));
    EXPECT_EQ(copy->userData(), 99);
    const auto& simCopy = static_cast<sim::SimEvent&>(*copy);
    EXPECT_EQ(simCopy.integerValueField(sim::kMouseEventClickStateField), 1);
    EXPECT_EQ(simCopy.timestamp(), 12.5);
    EXPECT_EQ(simCopy.integerValueField(5), 0);
    desktop.events.copiesFail = true;
    EXPECT_EQ(desktop.events.copy(e), nullptr);
}

TEST_F(SimEventsTest, TheSystemSwitchesTapsOffAndTellsThem) {
    Recorder r{"a", &trace};
    auto tap = install(r);
    desktop.events.disableTaps(EventType::tapDisabledByUserInput);
    EXPECT_EQ(trace, std::vector<std::string>{"a:4294967295"});
    EXPECT_FALSE(desktop.events.tapEnabled());
    // Off, it is told nothing more.
    desktop.events.disableTaps(EventType::tapDisabledByTimeout);
    desktop.events.inject(down, {10, 10});
    EXPECT_EQ(trace.size(), 1u);
    desktop.events.enableTap(tap, true);
    desktop.events.disableTaps(EventType::tapDisabledByTimeout);
    EXPECT_EQ(trace.back(), "a:4294967294");
}

TEST_F(SimEventsTest, AnEventWaitsFromEnteringTheStreamUntilTheCallbackHandsItBack) {
    // A callback that keeps the main thread 3 ms.
    struct Slow {
        sim::SimClock* clock;
        static Event* callback(EventType, Event& event, void* userInfo) {
            static_cast<Slow*>(userInfo)->clock->busy(0.003);
            return &event;
        }
    } slow{&desktop.clock};
    auto tap = desktop.events.createTap(EventTapLocation::session, kLeftButton, &Slow::callback, &slow);
    desktop.events.addTapToMainRunLoop(tap);
    EXPECT_EQ(desktop.events.tapLatencyMax(), 0);
    desktop.events.inject(down, {10, 10});
    EXPECT_NEAR(desktop.events.tapLatencyMax(), 0.003, 1e-6);
    // One that entered while the main thread was busy waited for that too.
    const double entered = desktop.clock.now();
    desktop.clock.busy(0.010);
    desktop.events.inject(up, {10, 10}, entered);
    EXPECT_NEAR(desktop.events.tapLatencyMax(), 0.013, 1e-6);
    // Moves are no left-button events.
    desktop.clock.busy(0.050);
    desktop.events.move({20, 20});
    EXPECT_NEAR(desktop.events.tapLatencyMax(), 0.013, 1e-6);
}

TEST_F(SimEventsTest, WithoutWindowNumbersTapsSeeZeroAndTheWindowStillGetsTheEvent) {
    struct Reader {
        std::int64_t seen = -1;
        static Event* callback(EventType, Event& event, void* userInfo) {
            static_cast<Reader*>(userInfo)->seen = event.windowUnderPointer();
            return &event;
        }
    } reader;
    auto tap = desktop.events.createTap(EventTapLocation::annotatedSession, kLeftButton, &Reader::callback, &reader);
    desktop.events.addTapToMainRunLoop(tap);
    const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
    desktop.events.inject(down, {200, 150});
    EXPECT_EQ(reader.seen, n);
    desktop.events.windowNumbers = false;
    desktop.events.inject(up, {200, 150});
    EXPECT_EQ(reader.seen, 0);
    ASSERT_EQ(desktop.events.received().size(), 2u);
    EXPECT_EQ(desktop.events.received()[1].window, n);
}

// --- the agent's own handling

class SimAgentInputTest : public SimEventsTest {
protected:
    void gesture(Point from, Point to) {
        desktop.events.inject(down, from);
        desktop.events.inject(dragged, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        desktop.events.inject(dragged, to);
        desktop.events.inject(up, to);
    }
    Rect frame(int n) const { return desktop.agent.window(n)->frame; }
};

TEST_F(SimAgentInputTest, MovedWindowsSnapToTheNearestCornerOfTheirDisplay) {
    // Primary 1440 x 900 (visible 0, 25, 1440, 805 in global space), and a
    // second display to its right (global 1440, -100, 1280, 1000).
    desktop.screens.add(Screen{Rect(1440, 0, 1280, 1000), Rect(1440, 0, 1280, 1000)});
    const struct {
        Point to;  // where the pointer leaves the window's centre
        Point corner;
    } cases[] = {
        {{300, 200}, {16, 41}},
        {{1100, 200}, {1440 - 16 - 320, 41}},
        {{300, 700}, {16, 830 - 16 - 180}},
        {{1500, 0}, {1456, -100 + 16}},
        {{2600, 850}, {1440 + 1280 - 16 - 320, 900 - 16 - 180}},
        {{5000, 5000}, {1440 + 1280 - 16 - 320, 900 - 16 - 180}},  // off every display: the nearest
    };
    for (const auto& c : cases) {
        const int n = desktop.agent.open(Rect(500, 300, 320, 180), std::nullopt, 0);
        gesture({660, 390}, c.to);
        EXPECT_EQ(frame(n).origin, c.corner) << c.to.x << ", " << c.to.y;
        desktop.agent.close(n);
    }
}

TEST_F(SimAgentInputTest, EdgeBandDragsResizeKeepingTheAspectRatio) {
    const struct {
        const char* edge;
        Point press;
        Point to;
        Rect expected;
    } cases[] = {
        {"right", {415, 190}, {495, 190}, Rect(100, 100, 400, 225)},
        {"bottom", {260, 275}, {260, 320}, Rect(100, 100, 400, 225)},
        {"top-left corner", {105, 105}, {25, 105}, Rect(20, 55, 400, 225)},
        {"left, shrunk past the minimum", {105, 190}, {400, 190}, Rect(260, 100, 160, 90)},
    };
    for (const auto& c : cases) {
        const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
        gesture(c.press, c.to);
        EXPECT_EQ(frame(n), c.expected) << c.edge;
        EXPECT_EQ(desktop.agentInput.clicks(), 0) << c.edge;
        desktop.agent.close(n);
    }
}

TEST_F(SimAgentInputTest, OnlyAReleaseInTheSameWindowWithoutMovingIsAClick) {
    const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
    desktop.events.inject(down, {200, 150});
    desktop.events.inject(up, {600, 150});  // released elsewhere
    EXPECT_EQ(desktop.agentInput.clicks(), 0);
    desktop.events.inject(up, {200, 150});  // a release without a press
    EXPECT_EQ(desktop.agentInput.clicks(), 0);
    desktop.events.inject(down, {200, 150});
    desktop.events.inject(dragged, {200, 150});  // no movement
    desktop.events.inject(up, {200, 150});
    EXPECT_EQ(desktop.agentInput.clicks(), 1);
    EXPECT_FALSE(desktop.agentInput.playing(n));
    EXPECT_EQ(frame(n), Rect(100, 100, 320, 180));
}

TEST_F(SimAgentInputTest, MovesAndResizesSendTheirNotifications) {
    std::vector<std::string> seen;
    const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
    desktop.agent.setNotify([&](const sim::SimWindow&, const std::string& name) { seen.push_back(name); });
    gesture({105, 190}, {85, 190});
    EXPECT_EQ(seen, (std::vector<std::string>{"AXWindowResized", "AXWindowMoved", "AXWindowResized", "AXWindowMoved"}));
    seen.clear();
    gesture({200, 190}, {300, 190});
    EXPECT_EQ(seen.front(), "AXWindowMoved");
    EXPECT_EQ(seen.size(), 3u);  // two drags and the snap
    EXPECT_EQ(frame(n).origin, (Point{16, 41}));
}

}  // namespace
