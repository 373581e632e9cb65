// The calls to other processes that each action of the user costs, counted
// on the simulated desktop with the whole application running. On a Mac each
// is a round trip to the PiP agent, the window server or the registry of
// running applications, made while the pointer waits.
#include <gtest/gtest.h>

#include "app/settings/settings.hpp"
#include "app/shell/app_delegate.hpp"
#include "platform/sim/sim_desktop.hpp"
#include "tests/app/drag/drag_fixture.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/support/calls_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;
using Calls = sim::SimDesktop::Calls;

namespace {

constexpr auto down = EventType::leftMouseDown;
constexpr auto dragged = EventType::leftMouseDragged;
constexpr auto up = EventType::leftMouseUp;

const Rect kPiP(1100, 630, 320, 180);
constexpr Calls kNone{};
constexpr Calls kFrameRead{2, 0, 0, 0, 0};        // "AXPosition" and "AXSize" of the window
constexpr Calls kNewWindowNumber{2, 0, 0, 1, 0};  // the window list, then the frame

// The application launched with the permission, on a desktop with one display.
class CallBudgetTest : public ::testing::Test {
protected:
    CallBudgetTest() {
        desktop.accessibility.trusted = true;
        desktop.preferences.standard().setObject("didShowWelcome", true);
        launch();
    }
    void launch() {
        delegate = AppDelegate::make(platform, Settings::make(platform, log), holder, permission, log);
        desktop.application.setDelegate(delegate.get());
        delegate->applicationDidFinishLaunching();
        desktop.clock.runDue();
    }
    // The application's process ends and a new one starts; the agent's
    // windows stay open meanwhile.
    void relaunch() {
        desktop.applicationEnded();
        desktop.application.setDelegate(nullptr);
        delegate.reset();
        holder = PiPHolder{};
        launch();
    }
    // Every glide ends (a glide still waiting holds the watcher) before the
    // desktop goes.
    ~CallBudgetTest() override {
        for (const auto& w : desktop.agent.windows()) desktop.agent.close(w.number);
        desktop.clock.advance(2);
    }

    // The agent opens a PiP window; its opening has run out 2 s later.
    int open(const Rect& frame) {
        const int n = desktop.agent.open(frame, std::nullopt, 0.5);
        desktop.clock.advance(2);
        return n;
    }
    Point centreOf(int window) { return desktop.agent.window(window)->frame.center(); }

    // What one event of the user costs, with whatever it sets off on the
    // main queue; the clock stands still, so no timer fires meanwhile.
    Calls spent(EventType type, Point at) {
        const auto before = desktop.calls();
        desktop.events.inject(type, at);
        desktop.clock.runDue();
        return desktop.calls() - before;
    }
    // What the tap's callback itself costs, while the pointer waits: a write
    // handed to the writer is made afterwards, off the main thread.
    Calls inTap(EventType type, Point at) {
        const auto before = desktop.calls();
        desktop.events.inject(type, at);
        const auto spentInTap = desktop.calls() - before;
        desktop.clock.runDue();
        return spentInTap;
    }
    bool holdsAPress() { return !std::holds_alternative<DragController::Idle>(delegate->dragController().state()); }
    int clicks() { return desktop.agentInput.clicks(); }

    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    Platform platform = desktop.platform();
    PiPHolder holder;
    PermissionGate permission{platform.clock, platform.accessibility};
    Log log{platform.clock, platform.environment};
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(CallBudgetTest, WithNoPiPWindowOpenTheMouseAsksNobody) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "no window ever" : "after a window closed where the pointer is");
        EXPECT_EQ(spent(down, kPiP.center()), kNone);
        EXPECT_FALSE(holdsAPress());
        EXPECT_EQ(spent(dragged, kPiP.center() + Point{30, 20}), kNone);
        EXPECT_EQ(spent(up, kPiP.center() + Point{30, 20}), kNone);
        desktop.agent.close(open(kPiP));
    }
    // Every press reached the desktop.
    EXPECT_EQ(desktop.events.received().size(), 6u);
}

TEST_F(CallBudgetTest, APressOnAPiPWindowCostsAtMostThreeCalls) {
    const int window = open(kPiP);
    // The window's number is new: one copy of the window list says it is the
    // agent's, then the window the agent announced is read where it is.
    EXPECT_EQ(spent(down, kPiP.center()), kNewWindowNumber);
    EXPECT_TRUE(holdsAPress());
    // The click is replayed to the window; nothing is asked.
    EXPECT_EQ(spent(up, kPiP.center()), kNone);
    EXPECT_EQ(clicks(), 1);
    // From now on its frame is all there is to read.
    for (Point at : {kPiP.center(), Point{1112, 642}, Point{1105, 700}}) {
        EXPECT_EQ(spent(down, at), kFrameRead);
        EXPECT_EQ(spent(up, at), kNone);
    }
    EXPECT_EQ(clicks(), 4);  // the agent's own click on its edge band among them
    EXPECT_EQ(desktop.agent.window(window)->frame, kPiP);
}

TEST_F(CallBudgetTest, DragEventsAskNobodyAndTheDisplaysRefreshPacesTheWrites) {
    open(kPiP);
    const Point press = kPiP.center();
    ASSERT_EQ(spent(down, press).total(), 3);
    EXPECT_EQ(spent(dragged, press + Point{1, 1}), kNone);  // below the threshold: still a click
    // 20 drag events at 1,000 Hz, 20 ms: each waits for nothing; the writer
    // writes the first place at once and the latest at each refresh.
    const auto before = desktop.calls();
    const double start = desktop.clock.now();
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        desktop.clock.advanceTo(start + i / 1000.0);
        EXPECT_EQ(inTap(dragged, press - Point{10.0 * i, 8.0 * i}), kNone);
    }
    EXPECT_EQ(desktop.calls() - before, (Calls{0, 2, 0, 0, 0}));
    // The release moves the window one last time and reads where it went.
    EXPECT_EQ(spent(up, press - Point({200, 160})), (Calls{2, 1, 0, 0, 0}));
    EXPECT_EQ(desktop.agent.window(1)->frame.origin, kPiP.origin - Point({200, 160}));
}

TEST_F(CallBudgetTest, TheEndOfAResizeReadsTheFrameOnceTheWindowHasSettled) {
    const int window = open(kPiP);
    const Point edge{1105, 700};  // the left edge band
    EXPECT_EQ(spent(down, edge), kNewWindowNumber);
    EXPECT_FALSE(holdsAPress());
    for (double x : {1085.0, 1065.0}) EXPECT_EQ(spent(dragged, {x, 700}), kNone);
    EXPECT_EQ(spent(up, {1065, 700}), kNone);
    ASSERT_EQ(desktop.agent.window(window)->frame.width(), 360);
    const auto before = desktop.calls();
    desktop.clock.advance(DragController::kResizeSettleTime);
    const auto spentSettling = desktop.calls() - before;
    // Once the agent is quiet the frame it changed is read, as any; once the
    // window has settled, it is read back for the size.
    EXPECT_EQ(spentSettling.accessibilityReads, 2 * kFrameRead.accessibilityReads);
    EXPECT_EQ(spentSettling.accessibilityWrites, 0);
    EXPECT_EQ(spentSettling.windowLists, 0);
}

TEST_F(CallBudgetTest, AfterTheAgentRestartsItsNewWindowIsStillFound) {
    const int first = open(kPiP);
    spent(down, kPiP.center());
    spent(up, kPiP.center());
    ASSERT_EQ(clicks(), 1);

    desktop.startAgent();  // the first window vanishes with the old process
    desktop.clock.runDue();
    const int second = open(Rect(200, 200, 320, 180));
    ASSERT_NE(desktop.agent.window(second)->pid, desktop.agent.window(first)->pid);

    // Where the old window was there is only the desktop now.
    EXPECT_EQ(spent(down, kPiP.center()), kNone);
    EXPECT_FALSE(holdsAPress());
    spent(up, kPiP.center());
    // The new process's window: its number is new, its owner the process
    // the watcher attached to.
    EXPECT_EQ(spent(down, centreOf(second)), kNewWindowNumber);
    EXPECT_TRUE(holdsAPress());
    spent(up, centreOf(second));
    EXPECT_EQ(clicks(), 2);
}

TEST_F(CallBudgetTest, AWindowTheAgentMovedOrResizedUnannouncedIsFoundWhereItIs) {
    const int window = open(kPiP);
    spent(down, kPiP.center());
    spent(up, kPiP.center());
    // The agent moves and enlarges its window without a notification.
    desktop.agent.window(window)->frame = Rect(300, 300, 400, 225);

    EXPECT_EQ(spent(down, kPiP.center()), kNone);  // where it was: the desktop
    EXPECT_FALSE(holdsAPress());
    spent(up, kPiP.center());
    const Point inTheGrownPart{680, 500};  // beyond the old size from the new corner
    EXPECT_EQ(spent(down, inTheGrownPart), kFrameRead);
    EXPECT_TRUE(holdsAPress());
    spent(up, inTheGrownPart);
    EXPECT_EQ(clicks(), 2);
}

TEST_F(CallBudgetTest, ASecondPiPWindowCostsNoMoreThanTheFirst) {
    const int first = open(kPiP);
    const int second = open(Rect(200, 200, 320, 180));
    EXPECT_EQ(spent(down, centreOf(second)), kNewWindowNumber);
    EXPECT_TRUE(holdsAPress());
    spent(up, centreOf(second));
    // That list showed the first window's number too, under the agent.
    EXPECT_EQ(spent(down, centreOf(first)), kFrameRead);
    EXPECT_TRUE(holdsAPress());
    spent(up, centreOf(first));
    for (int window : {first, second}) {
        EXPECT_EQ(spent(down, centreOf(window)), kFrameRead);
        spent(up, centreOf(window));
    }
    EXPECT_EQ(clicks(), 4);
    // Each click went to its own window.
    for (const auto& e : desktop.events.received()) EXPECT_EQ(e.window, e.location == centreOf(first) ? first : second);
}

TEST_F(CallBudgetTest, WithoutTheWindowListWhatIsKnownDecides) {
    const int known = open(kPiP);
    spent(down, kPiP.center());
    spent(up, kPiP.center());
    desktop.windowServer.unavailable = true;

    // Windows already known need no list: the PiP window, and the desktop.
    EXPECT_EQ(spent(down, kPiP.center()), kFrameRead);
    EXPECT_TRUE(holdsAPress());
    spent(up, kPiP.center());
    EXPECT_EQ(spent(down, {300, 400}), kNone);
    spent(up, {300, 400});

    // A window never seen cannot be told by the list; the agent announced
    // it, so its frame is read where it is...
    const int fresh = open(Rect(200, 500, 320, 180));
    const Calls triedTheList{2, 0, 0, 1, 0};  // the list that fails, the frame
    EXPECT_EQ(spent(down, centreOf(fresh)), triedTheList);
    EXPECT_TRUE(holdsAPress());
    spent(up, centreOf(fresh));
    // ... and a press on a display plugged in meanwhile, outside every
    // PiP window, is never withheld.
    desktop.screens.add(Screen{Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055)});
    desktop.clock.runDue();
    const Point onTheNewDisplay{2000, 500};
    EXPECT_EQ(spent(down, onTheNewDisplay), (Calls{0, 0, 0, 1, 0}));
    EXPECT_FALSE(holdsAPress());
    spent(up, onTheNewDisplay);
    EXPECT_EQ(clicks(), 3);
    EXPECT_EQ(desktop.agent.window(known)->frame, kPiP);

    // Once the list answers again, that display's window is settled for good.
    desktop.windowServer.unavailable = false;
    EXPECT_EQ(spent(down, onTheNewDisplay), (Calls{0, 0, 0, 1, 1}));
    spent(up, onTheNewDisplay);
    EXPECT_EQ(spent(down, onTheNewDisplay), kNone);
}

// The budget holds whether or not the events name the window under the
// pointer: a tap where the session's events enter may see 0 there.
class WindowNumbersTest : public CallBudgetTest, public ::testing::WithParamInterface<bool> {
protected:
    WindowNumbersTest() { desktop.events.windowNumbers = GetParam(); }
    // A window's number never seen before costs one copy of the window list.
    static Calls firstPressOnAWindow() { return GetParam() ? kNewWindowNumber : kFrameRead; }
    std::optional<PlistValue> lastCenter() { return desktop.preferences.standard().object("lastCenter"); }
};

INSTANTIATE_TEST_SUITE_P(CallBudget, WindowNumbersTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Zero"; });

TEST_P(WindowNumbersTest, APressOutsideEveryPiPWindowAsksNobodyAndReachesWhatIsUnderIt) {
    open(kPiP);
    // Just outside each side (the right and bottom edges are outside), and far away.
    for (Point at : {Point{1099.5, 700}, Point{1420, 700}, Point{1200, 629.5}, Point{1200, 810}, Point{300, 400}}) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        EXPECT_EQ(spent(down, at), kNone);
        EXPECT_FALSE(holdsAPress());
        EXPECT_EQ(spent(up, at), kNone);
    }
    EXPECT_EQ(desktop.events.received().size(), 10u);
    EXPECT_EQ(clicks(), 0);
}

TEST_P(WindowNumbersTest, AOneSecondDragAt1000HzWaitsOnNobodyAndEndsWhereThePointerLeftTheWindow) {
    const int window = open(kPiP);
    // The agent takes 5 ms a call: the press waits for the window's frame.
    desktop.agent.latency = 0.005;
    const Point press{1150, 700};  // grab offset (50, 70)
    EXPECT_EQ(spent(down, press), firstPressOnAWindow());
    EXPECT_TRUE(holdsAPress());
    EXPECT_NEAR(desktop.events.tapLatencyLast(), 0.010, 1e-6);
    // The drag's events wait for nothing: only the writer, off the main
    // thread, waits for the agent.
    const Point to{412.25, 333.5};
    const auto before = desktop.calls();
    const double start = desktop.clock.now();
    int asked = 0;
    int waited = 0;
    for (int i = 1; i <= 1000; ++i) {
        desktop.clock.advanceTo(start + i / 1000.0);
        const double share = i / 1000.0;
        const Point at = i == 1000 ? to : Point{press.x + (to.x - press.x) * share, press.y + (to.y - press.y) * share};
        if (inTap(dragged, at) != kNone) ++asked;
        if (desktop.events.tapLatencyLast() != 0) ++waited;
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(waited, 0);
    // Besides the writes, only the watcher's check each second of which
    // process the agent runs as.
    const Calls drag = desktop.calls() - before;
    EXPECT_EQ(drag.total(), drag.accessibilityWrites + drag.runningApplications);
    EXPECT_EQ(drag.runningApplications, 1);
    // One per refresh of the display, and the first place at once.
    EXPECT_GE(drag.accessibilityWrites, 59);
    EXPECT_LE(drag.accessibilityWrites, 60);
    // The release waits for nothing either: the writer makes the last place
    // after the write under way, and reads back where the window went.
    const auto beforeRelease = desktop.calls();
    EXPECT_EQ(inTap(up, to), kNone);
    EXPECT_EQ(desktop.events.tapLatencyLast(), 0);
    desktop.clock.advance(0.020);
    EXPECT_EQ(desktop.calls() - beforeRelease, (Calls{2, 1, 0, 0, 0}));
    EXPECT_EQ(desktop.agent.window(window)->frame, Rect(362.25, 263.5, 320, 180));
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{522.25, 353.5}));
    EXPECT_TRUE(desktop.events.received().empty());
}

TEST_P(WindowNumbersTest, AWindowTheAgentMovedWithANotificationIsFoundAtItsNewPlace) {
    const int window = open(kPiP);
    spent(down, kPiP.center());
    spent(up, kPiP.center());
    desktop.agent.move(window, {300, 300});
    // Once the agent is quiet its frame is read again, off any press's path.
    desktop.clock.advance(1);
    const Rect moved = desktop.agent.window(window)->frame;
    ASSERT_FALSE(moved.contains(kPiP.center()));
    EXPECT_EQ(spent(down, kPiP.center()), kNone);
    EXPECT_FALSE(holdsAPress());
    spent(up, kPiP.center());
    EXPECT_EQ(spent(down, moved.center()), kFrameRead);
    EXPECT_TRUE(holdsAPress());
    spent(dragged, moved.center() + Point{100, 50});
    spent(up, moved.center() + Point{100, 50});
    EXPECT_EQ(desktop.agent.window(window)->frame.origin, moved.origin + (Point{100, 50}));
    EXPECT_EQ(clicks(), 1);
}

TEST_P(WindowNumbersTest, AfterARelaunchTheOpenWindowCostsItsFrame) {
    open(kPiP);
    relaunch();
    EXPECT_EQ(spent(down, kPiP.center()), kFrameRead);
    EXPECT_TRUE(holdsAPress());
    spent(up, kPiP.center());
    EXPECT_EQ(spent(down, {300, 400}), kNone);
    EXPECT_EQ(clicks(), 1);
}

TEST_P(WindowNumbersTest, AfterAnotherWindowClosedUnannouncedItsPlaceIsCheckedOnce) {
    const int first = open(kPiP);
    const int second = open(Rect(200, 200, 320, 180));
    for (int window : {first, second}) {
        spent(down, centreOf(window));
        spent(up, centreOf(window));
    }
    desktop.agent.close(first);  // the agent says nothing
    EXPECT_EQ(spent(down, centreOf(second)), kFrameRead);
    EXPECT_TRUE(holdsAPress());
    spent(up, centreOf(second));
    // Without a number, the first press where the window was finds it gone:
    // one read that fails.
    EXPECT_EQ(spent(down, kPiP.center()), GetParam() ? kNone : (Calls{1, 0, 0, 0, 0}));
    EXPECT_FALSE(holdsAPress());
    spent(up, kPiP.center());
    EXPECT_EQ(spent(down, kPiP.center()), kNone);
    spent(up, kPiP.center());
    EXPECT_EQ(clicks(), 3);
}

TEST_P(WindowNumbersTest, OfTwoOverlappingWindowsTheOneInFrontIsHeld) {
    const int back = open(Rect(500, 300, 320, 180));
    const int front = open(Rect(600, 350, 320, 180));
    const Point both{700, 400};
    EXPECT_LE(spent(down, both).total(), 3);
    EXPECT_TRUE(holdsAPress());
    spent(dragged, both + Point{-300, 200});
    spent(up, both + Point{-300, 200});
    EXPECT_EQ(desktop.agent.window(front)->frame.origin, (Point{300, 550}));
    EXPECT_EQ(desktop.agent.window(back)->frame.origin, (Point{500, 300}));
    // Where they overlap, the front one is held again, for its frame alone.
    desktop.agent.move(back, {250, 500});
    desktop.clock.advance(1);
    EXPECT_LE(spent(down, {400, 600}).total(), 3);
    spent(dragged, {420, 600});
    spent(up, {420, 600});
    EXPECT_EQ(desktop.agent.window(front)->frame.origin, (Point{320, 550}));
}

TEST_P(WindowNumbersTest, WhileThePermissionIsMissingAPressOnAPiPWindowPassesAfterOneRefusedRead) {
    const int window = open(kPiP);
    spent(down, kPiP.center());
    spent(up, kPiP.center());
    desktop.accessibility.trusted = false;
    EXPECT_EQ(spent(down, kPiP.center()), (Calls{1, 0, 0, 0, 0}));
    EXPECT_FALSE(holdsAPress());
    spent(up, kPiP.center());
    EXPECT_EQ(spent(down, {300, 400}), kNone);
    spent(up, {300, 400});
    // The window is still known once the permission is back.
    desktop.accessibility.trusted = true;
    EXPECT_EQ(spent(down, kPiP.center()), kFrameRead);
    EXPECT_TRUE(holdsAPress());
    spent(up, kPiP.center());
    EXPECT_EQ(clicks(), 3);
    EXPECT_EQ(desktop.agent.window(window)->frame, kPiP);
}

TEST_P(WindowNumbersTest, TheFirstPressOnADisplayPluggedInAfterLaunchAsksNobody) {
    open(kPiP);
    const auto before = desktop.calls();
    desktop.screens.add(Screen{Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055)});
    desktop.clock.advance(1);
    // Once the change has settled, one copy of the window list notes the new
    // display's desktop (with a registry query, among the relocator's own
    // look at the open window and the watcher's each second).
    EXPECT_EQ((desktop.calls() - before).windowLists, 1);
    EXPECT_EQ(spent(down, {2000, 500}), kNone);
    EXPECT_FALSE(holdsAPress());
    spent(up, {2000, 500});
}

// The drag controller alone: no watcher tells it of new windows or of a
// restarted agent.
class UnannouncedWindowTest : public test::DragFixture {
protected:
    UnannouncedWindowTest() { EXPECT_TRUE(start()); }
};

TEST_F(UnannouncedWindowTest, ARestartedAgentsWindowIsFoundByAskingTheRegistryAndTheAgent) {
    desktop.startAgent();
    desktop.clock.runDue();
    const int fresh = desktop.agent.open(Rect(500, 300, 320, 180), std::nullopt, 0);
    const Point at = desktop.agent.window(fresh)->frame.center();
    for (const Calls expected : {Calls{3, 0, 0, 1, 1}, kFrameRead}) {
        const auto before = desktop.calls();
        desktop.events.inject(down, at);
        EXPECT_EQ(desktop.calls() - before, expected);
        EXPECT_NE(std::get_if<DragController::Pending>(&controller.state()), nullptr);
        desktop.events.inject(up, at);
    }
    EXPECT_EQ(desktop.agentInput.clicks(), 2);
}

TEST_F(UnannouncedWindowTest, APressOnAWindowKnownNotToBeTheAgentsPassesWithoutAllocating) {
    auto press = event(down, {700, 500});
    press.setIntegerValueField(sim::kMouseEventWindowUnderMousePointerField,
                               desktop.windowServer.windowNumberAt({700, 500}));
    const auto before = desktop.calls();
    const std::size_t allocations = test::allocationCount();
    EXPECT_EQ(controller.handle(down, press), &press);
    EXPECT_EQ(test::allocationCount(), allocations);
    EXPECT_EQ(desktop.calls() - before, kNone);
}

}  // namespace
