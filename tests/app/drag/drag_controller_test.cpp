// The drag controller's decisions, event by event, with events handed to it
// directly; replays still go through the simulated session.
#include "app/drag/drag_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/drag/drag_fixture.hpp"
#include "tests/support/allocation_counter.hpp"

using namespace floatmere;
using floatmere::test::DragFixture;

namespace {

// The type aliases name what a test hands in; the location and the marker decide the rest.
constexpr auto down = EventType::leftMouseDown;
constexpr auto dragged = EventType::leftMouseDragged;
constexpr auto up = EventType::leftMouseUp;
constexpr std::int64_t marker = DragController::kOwnEventMarker;

// The state is a std::variant, so exactly one of Idle, Pending and Dragging holds at a time.
bool isIdle(const DragController& c) { return std::holds_alternative<DragController::Idle>(c.state()); }
// Returns null unless a press is being held. The pointer reaches into the controller's own state,
// so fetch it again after each event instead of keeping it across a state change.
const DragController::Pending* pending(const DragController& c) {
    return std::get_if<DragController::Pending>(&c.state());
}
const DragController::Dragging* dragging(const DragController& c) {
    return std::get_if<DragController::Dragging>(&c.state());
}

using ControllerTest = DragFixture;

TEST_F(ControllerTest, StartInstallsAnEnabledTapOnceAndLogsOnce) {
    EXPECT_TRUE(start());
    EXPECT_TRUE(start());
    EXPECT_TRUE(controller.hasTap());
    EXPECT_TRUE(desktop.events.hasTap());
    EXPECT_TRUE(desktop.events.tapEnabled());
    EXPECT_EQ(logMessages(), std::vector<std::string>{"event tap active"});
}

TEST_F(ControllerTest, StartWithoutThePermissionFailsAndSaysWhy) {
    desktop.accessibility.trusted = false;
    EXPECT_FALSE(start());
    EXPECT_FALSE(controller.hasTap());
    EXPECT_FALSE(desktop.events.hasTap());
    EXPECT_EQ(logMessages(),
              std::vector<std::string>{"could not create event tap (Accessibility permission missing?)"});
    // The owner's permission poll calls again once it is granted.
    desktop.accessibility.trusted = true;
    EXPECT_TRUE(start());
    EXPECT_EQ(logMessages().back(), "event tap active");
}

TEST_F(ControllerTest, PressesAreWithheldOnlyInsideTheEdgeBand) {
    // Frame (100, 100, 320, 180): the interior is x 112..408, y 112..268, half-open.
    const struct {
        const char* where;
        Point at;
        bool withheld;
        bool edgeLine;
    } cases[] = {
        {"interior", {260, 190}, true, false},
        {"5 inside the left edge", {105, 190}, false, true},
        {"exactly 12 inside the left edge", {112, 190}, true, false},
        {"exactly 12 inside the top edge", {260, 112}, true, false},
        {"exactly 12 inside the right edge", {408, 190}, false, true},
        {"just short of 12 inside the right edge", {407.5, 190}, true, false},
        {"exactly 12 inside the bottom edge", {260, 268}, false, true},
        {"5 inside the top edge", {260, 105}, false, true},
        {"bottom-right corner", {415, 275}, false, true},
        {"on the window's right edge: outside", {420, 190}, false, false},
        {"outside every window", {50, 50}, false, false},
    };
    for (const auto& c : cases) {
        DragController fresh(platform, windows, holder, permission, placement, log);
        const auto linesBefore = logMessages().size();
        auto e = event(down, c.at);
        const bool passed = fresh.handle(down, e) == &e;
        EXPECT_EQ(passed, !c.withheld) << c.where;
        const auto lines = logMessages();
        EXPECT_EQ(lines.size() - linesBefore, c.edgeLine ? 1u : 0u) << c.where;
        if (c.edgeLine && !lines.empty()) {
            EXPECT_EQ(lines.back(), "press on PiP edge -> resize, passing through");
        }
        if (c.withheld) {
            const auto* p = pending(fresh);
            ASSERT_NE(p, nullptr) << c.where;
            EXPECT_EQ(p->pressLocation, c.at);
            EXPECT_EQ(p->window.frame, kFrame);
            EXPECT_EQ(sim::SimAccessibility::windowNumber(*p->window.element), window);
            ASSERT_NE(p->pressEvent, nullptr);
            EXPECT_EQ(p->pressEvent->type(), down);
            EXPECT_EQ(p->pressEvent->location(), c.at);
            EXPECT_NE(p->pressEvent.get(), static_cast<Event*>(&e));
        } else {
            EXPECT_TRUE(isIdle(fresh)) << c.where;
        }
    }
}

// Both failures let the press through, but only the unreadable windows are worth a log line. The
// count still being 1 at the end shows that a missing agent adds none.
TEST_F(ControllerTest, PressPassesWithoutAnAgentOrWhenItsWindowsCannotBeRead) {
    desktop.agent.windowsUnreadable = true;
    EXPECT_TRUE(passes(down, {260, 190}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(logMessages(),
              std::vector<std::string>{"PIPAgent pid 412: could not read its windows via Accessibility"});
    desktop.quitAgent();
    EXPECT_TRUE(passes(down, {260, 190}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(logMessages().size(), 1u);
}

TEST_F(ControllerTest, PressWithFreeDraggingOffPassesWithoutALookup) {
    controller.setEnabled(false);
    const int reads = desktop.accessibility.reads;
    EXPECT_TRUE(passes(down, {260, 190}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(desktop.accessibility.reads, reads);
}

// Without a copy the press could not be replayed as a click later, so withholding it would lose
// it. It passes instead, and the state stays idle.
TEST_F(ControllerTest, PressWhoseCopyCannotBeMadeIsLeftToTheAgent) {
    desktop.events.copiesFail = true;
    EXPECT_TRUE(passes(down, {260, 190}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_TRUE(logMessages().empty());
}

// The distances from the press are 3, 3.99, about 3.96 and about 3.61, all under 4. They are
// measured from the press and not from the previous move: the first two points lie about 5 apart
// and still start nothing.
TEST_F(ControllerTest, MovesBelowTheThresholdStayPending) {
    ASSERT_FALSE(passes(down, {260, 190}));
    for (Point at : {Point{263, 190}, Point{260, 186.01}, Point{262.8, 192.8}, Point{257, 188}}) {
        EXPECT_FALSE(passes(dragged, at)) << at.x << ", " << at.y;
        ASSERT_NE(pending(controller), nullptr);
        EXPECT_EQ(pending(controller)->pressLocation, (Point{260, 190}));
    }
    EXPECT_EQ(desktop.accessibility.positionWrites, 0);
    EXPECT_EQ(frame(), kFrame);
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(ControllerTest, ExactlyFourPointsStartTheDragAndThatEventAlreadyMovesTheWindow) {
    for (Point step : {Point{4, 0}, Point{0, -4}, Point{-4, 0}, Point{0, 4}}) {
        DragController fresh(platform, windows, holder, permission, placement, log);
        const Point origin = frame().origin;
        const Point press{origin.x + 160, origin.y + 90};
        auto e = event(down, press);
        ASSERT_EQ(fresh.handle(down, e), nullptr);
        desktop.clock.advance(0.25);
        auto d = event(dragged, press + step);
        const int writes = desktop.accessibility.writes;
        EXPECT_EQ(fresh.handle(dragged, d), nullptr);
        const auto* g = dragging(fresh);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->grabOffset, (Point{160, 90}));
        // Handed to the writer, which writes once the callback has returned.
        EXPECT_EQ(desktop.accessibility.writes, writes);
        EXPECT_EQ(windows.lastOwnMove(desktop.accessibility.windowElement(window)), desktop.clock.now());
        desktop.clock.runDue();
        EXPECT_EQ(frame().origin, origin + step);
        EXPECT_EQ(logMessages().back(), "drag started on PiP window at " + LogFormat::rect(Rect(origin, kFrame.size)));
        auto u = event(up, press + step);
        ASSERT_EQ(fresh.handle(up, u), nullptr);
    }
}

TEST_F(ControllerTest, DragFollowsThePointerAndTheReleaseStoresTheCentre) {
    ASSERT_FALSE(passes(down, {150, 130}));  // grab offset (50, 30)
    // A refresh of the display at least between two events: each is written.
    for (Point at : {Point{160, 130}, Point{400, 500}, Point{-20, 10}, Point{1250.5, 60.25}}) {
        desktop.clock.advance(0.02);
        EXPECT_FALSE(passes(dragged, at));
        EXPECT_EQ(windows.lastOwnMove(desktop.accessibility.windowElement(window)), desktop.clock.now());
        desktop.clock.runDue();
        EXPECT_EQ(frame().origin, at - Point({50, 30}));
    }
    EXPECT_EQ(desktop.accessibility.positionWrites, 4);
    desktop.clock.advance(0.01);
    EXPECT_FALSE(passes(up, {1260, 40}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(frame(), Rect(1210, 10, 320, 180));
    EXPECT_EQ(windows.lastOwnMove(desktop.accessibility.windowElement(window)), desktop.clock.now());
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{1370.0, 100.0}));
    EXPECT_EQ(logMessages().back(), "drag ended, PiP placed at (1210.0, 10.0, 320.0, 180.0)");
    const auto lines = logMessages();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& m) { return m.starts_with("drag started"); }),
        1);
    // Nothing was handed to the agent.
    EXPECT_TRUE(desktop.events.received().empty());
    EXPECT_EQ(desktop.events.posts, 0);
}

TEST_F(ControllerTest, WithinOneRefreshTheLatestPlaceWaitsForTheNextAndTheReleaseGoesAtOnce) {
    ASSERT_FALSE(passes(down, {150, 130}));  // grab offset (50, 30)
    const double start = desktop.clock.now();
    EXPECT_FALSE(passes(dragged, {200, 130}));  // starts the drag: handed over at once
    desktop.clock.runDue();
    EXPECT_EQ(frame().origin, (Point{150, 100}));
    // More places before the display's next refresh wait for it...
    for (double x : {210.0, 220.0, 230.0}) {
        desktop.clock.advance(0.004);
        EXPECT_FALSE(passes(dragged, {x, 130}));
    }
    EXPECT_EQ(desktop.accessibility.positionWrites, 1);
    EXPECT_EQ(frame().origin, (Point{150, 100}));
    // ... which writes the latest alone, stamped as the application's own.
    desktop.clock.advanceTo(start + 1.0 / 60);
    EXPECT_EQ(desktop.accessibility.positionWrites, 2);
    EXPECT_EQ(frame().origin, (Point{180, 100}));
    EXPECT_EQ(windows.lastOwnMove(desktop.accessibility.windowElement(window)), start + 1.0 / 60);
    // A refresh with nothing new writes nothing, and the next place goes at once.
    desktop.clock.advanceTo(start + 2.0 / 60 + 0.001);
    EXPECT_EQ(desktop.accessibility.positionWrites, 2);
    EXPECT_FALSE(passes(dragged, {240, 130}));
    desktop.clock.runDue();
    EXPECT_EQ(desktop.accessibility.positionWrites, 3);
    EXPECT_EQ(frame().origin, (Point{190, 100}));
    // The release writes its own place at once; the place still waiting is dropped.
    EXPECT_FALSE(passes(dragged, {250, 140}));
    EXPECT_FALSE(passes(up, {260, 150}));
    EXPECT_EQ(frame().origin, (Point{210, 120}));
    desktop.clock.advance(1);
    EXPECT_EQ(frame().origin, (Point{210, 120}));
    EXPECT_EQ(desktop.accessibility.positionWrites, 4);
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{370.0, 210.0}));
}

TEST_F(ControllerTest, WithTheHiddenDefaultTheMainThreadWritesThePlacesAtTheDisplaysPace) {
    desktop.preferences.standard().setObject(DragController::kDragWritesOnMainThread, PlistValue(true));
    desktop.agent.latency = 0.005;
    ASSERT_FALSE(passes(down, {150, 130}));
    const int before = desktop.accessibility.positionWrites;
    const double start = desktop.clock.now();
    // Inside the callback nothing is written; the first place follows at once.
    auto first = event(dragged, {200, 130});
    EXPECT_EQ(controller.handle(dragged, first), nullptr);
    EXPECT_EQ(desktop.clock.now(), start);
    desktop.clock.runDue();
    EXPECT_EQ(frame().origin, (Point{150, 100}));
    // The write held the main thread, not a writer of its own.
    EXPECT_NEAR(desktop.clock.now() - start, 0.005, 1e-6);
    // Later places wait for the display's refresh, the latest alone.
    for (double x : {210.0, 220.0}) {
        auto later = event(dragged, {x, 130});
        EXPECT_EQ(controller.handle(dragged, later), nullptr);
    }
    EXPECT_EQ(desktop.accessibility.positionWrites, before + 1);
    desktop.clock.advanceTo(start + 1.0 / 60 + 0.001);
    EXPECT_EQ(desktop.accessibility.positionWrites, before + 2);
    EXPECT_EQ(frame().origin, (Point{170, 100}));
}

TEST_F(ControllerTest, APointValueThatCannotBeMadeSkipsTheWriteButNotTheStamp) {
    ASSERT_FALSE(passes(down, {150, 130}));
    desktop.accessibility.pointValuesFail = true;
    desktop.clock.advance(0.5);
    EXPECT_FALSE(passes(dragged, {300, 300}));
    EXPECT_NE(dragging(controller), nullptr);
    EXPECT_EQ(frame(), kFrame);
    EXPECT_EQ(windows.lastOwnMove(desktop.accessibility.windowElement(window)), desktop.clock.now());
    // The release still reads the frame back and stores where the window is.
    EXPECT_FALSE(passes(up, {300, 300}));
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{260.0, 190.0}));
}

// A press that never became a drag was withheld from the agent, so the release has to give it back
// as a press and a release, each at its own location.
TEST_F(ControllerTest, ReleaseOfAPendingPressReplaysItAsAMarkedClick) {
    ASSERT_FALSE(passes(down, {200, 150}));
    EXPECT_FALSE(passes(dragged, {201, 151}));  // a wobble, lost
    EXPECT_FALSE(passes(up, {201, 151}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(desktop.events.posts, 2);
    const auto& got = desktop.events.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, down);
    EXPECT_EQ(got[0].location, (Point{200, 150}));
    EXPECT_EQ(got[1].type, up);
    EXPECT_EQ(got[1].location, (Point{201, 151}));
    // The marker lets the controller recognise its own clicks and pass them. Without it the
    // replayed press would be withheld again.
    for (const auto& e : got) {
        EXPECT_TRUE(e.marked);
        EXPECT_EQ(e.window, window);
    }
    EXPECT_EQ(desktop.agentInput.clicks(), 1);
    EXPECT_EQ(frame(), kFrame);
    // A click moves nothing, so no centre is saved and no line is logged.
    EXPECT_EQ(lastCenter(), std::nullopt);
    EXPECT_TRUE(logMessages().empty());
}

// The copy of the press succeeded, but the copies for the replay fail at the release. Neither half
// of the click is posted, and the controller still returns to idle.
TEST_F(ControllerTest, ReplayCopiesThatCannotBeMadeAreNotPosted) {
    ASSERT_FALSE(passes(down, {200, 150}));
    desktop.events.copiesFail = true;
    EXPECT_FALSE(passes(up, {200, 150}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(desktop.events.posts, 0);
    EXPECT_TRUE(desktop.events.received().empty());
}

TEST_F(ControllerTest, MarkedEventsAndSecondPressesPassWithoutChangingState) {
    // Sends events that must all pass, then asks the caller's predicate whether the state is still
    // what it was. Taking the predicate as a parameter lets the same sequence run for both phases.
    const auto check = [&](const char* phase, auto&& same) {
        const int reads = desktop.accessibility.reads;
        // The location matters: unmarked, the move to (300, 300) is far beyond the threshold and
        // would start or continue a drag, and the release would end it.
        for (EventType type : {down, dragged, up}) EXPECT_TRUE(passes(type, {300, 300}, marker)) << phase;
        EXPECT_TRUE(passes(down, {300, 300})) << phase << ": second press";
        EXPECT_TRUE(passes(down, {260, 190})) << phase << ": second press in the interior";
        EXPECT_TRUE(passes(EventType::rightMouseDown, {260, 190})) << phase;
        EXPECT_TRUE(passes(EventType::mouseMoved, {260, 190})) << phase;
        EXPECT_TRUE(same()) << phase;
        EXPECT_EQ(desktop.accessibility.reads, reads) << phase;
    };
    ASSERT_FALSE(passes(down, {150, 130}));
    check("pending", [&] { return pending(controller) && pending(controller)->pressLocation == Point{150, 130}; });
    ASSERT_FALSE(passes(dragged, {170, 130}));
    check("dragging", [&] { return dragging(controller) && dragging(controller)->grabOffset == Point{50, 30}; });
    desktop.clock.runDue();
    // Pointer (170, 130) less the offset (50, 30). The marked move to (300, 300) has left no trace
    // in the place that was waiting.
    EXPECT_EQ(frame().origin, (Point{120, 100}));
    // The drag ends where the release says, as if nothing had come between.
    EXPECT_FALSE(passes(up, {180, 140}));
    EXPECT_EQ(frame().origin, (Point{130, 110}));
    EXPECT_TRUE(isIdle(controller));
}

// While idle, a move or release belongs to a press that was let through, so the agent or another
// window must receive the rest of it too.
TEST_F(ControllerTest, DragsReleasesAndOtherEventsPassWhileIdle) {
    for (EventType type :
         {dragged, up, EventType::rightMouseDown, EventType::rightMouseUp, EventType::mouseMoved, EventType::null})
        EXPECT_TRUE(passes(type, {260, 190})) << static_cast<int>(type);
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(desktop.accessibility.positionWrites, 0);
}

TEST_F(ControllerTest, ClearingEnabledDuringADragLetsItFinish) {
    ASSERT_FALSE(passes(down, {150, 130}));
    ASSERT_FALSE(passes(dragged, {250, 230}));
    controller.setEnabled(false);
    EXPECT_FALSE(passes(dragged, {350, 330}));
    EXPECT_FALSE(passes(up, {360, 330}));
    EXPECT_EQ(frame().origin, (Point{310, 300}));
    EXPECT_EQ(lastCenter(), PlistValue(PlistArray{470.0, 390.0}));
    const int reads = desktop.accessibility.reads;
    EXPECT_TRUE(passes(down, {470, 390}));
    EXPECT_TRUE(isIdle(controller));
    EXPECT_EQ(desktop.accessibility.reads, reads);
}

TEST_F(ControllerTest, ClearingEnabledWhilePendingStillReplaysTheClick) {
    ASSERT_FALSE(passes(down, {200, 150}));
    controller.setEnabled(false);
    EXPECT_FALSE(passes(up, {200, 150}));
    EXPECT_EQ(desktop.agentInput.clicks(), 1);
}

TEST_F(ControllerTest, AFrameThatCannotBeReadBackSavesNothing) {
    const struct {
        const char* what;
        void (*spoil)(sim::SimDesktop&, int);
    } cases[] = {
        {"position unreadable",
         [](sim::SimDesktop& d, int n) { d.agent.window(n)->positionFault = sim::AttributeFault::fails; }},
        {"size unreadable",
         [](sim::SimDesktop& d, int n) { d.agent.window(n)->sizeFault = sim::AttributeFault::fails; }},
        {"window closed", [](sim::SimDesktop& d, int n) { d.agent.close(n); }},
        {"agent quit", [](sim::SimDesktop& d, int) { d.quitAgent(); }},
    };
    for (const auto& c : cases) {
        test::TempHome caseHome;
        sim::SimDesktop d(caseHome.str());
        d.accessibility.trusted = true;
        auto p = d.platform();
        Log caseLog(p.clock, p.environment);
        PiPHolder caseHolder;
        PermissionGate casePermission(p.clock, p.accessibility);
        AgentWindows caseWindows(p, caseHolder, casePermission, caseLog);
        Placement casePlacement(p.preferences.standard(), p.screens);
        DragController c2(p, caseWindows, caseHolder, casePermission, casePlacement, caseLog);
        const int n = d.agent.open(kFrame, std::nullopt, 0);
        auto press = sim::SimEvent(down, {150, 130}, 0);
        auto move = sim::SimEvent(dragged, {250, 230}, 0);
        auto release = sim::SimEvent(up, {260, 230}, 0);
        ASSERT_EQ(c2.handle(down, press), nullptr) << c.what;
        ASSERT_EQ(c2.handle(dragged, move), nullptr) << c.what;
        c.spoil(d, n);
        EXPECT_EQ(c2.handle(up, release), nullptr) << c.what;
        EXPECT_TRUE(isIdle(c2)) << c.what;
        EXPECT_EQ(p.preferences.standard().object("lastCenter"), std::nullopt) << c.what;
        std::ifstream in(caseLog.url());
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all.find("drag ended"), std::string::npos) << c.what;
    }
}

TEST_F(ControllerTest, PassingThroughTouchesNeitherAccessibilityNorTheWindowServerNorTheHeap) {
    const auto passesQuietly = [&](const char* what, EventType type, Point at, std::int64_t userData) {
        auto e = event(type, at, userData);
        const int reads = desktop.accessibility.reads;
        const int queries = desktop.windowServer.queries;
        const std::size_t allocations = test::allocationCount();
        Event* result = controller.handle(type, e);
        EXPECT_EQ(test::allocationCount(), allocations) << what;
        EXPECT_EQ(result, &e) << what;
        EXPECT_EQ(desktop.accessibility.reads, reads) << what;
        EXPECT_EQ(desktop.windowServer.queries, queries) << what;
    };
    passesQuietly("drag while idle", dragged, {260, 190}, 0);
    passesQuietly("release while idle", up, {260, 190}, 0);
    passesQuietly("marked press", down, {260, 190}, marker);
    controller.setEnabled(false);
    passesQuietly("press with free dragging off", down, {260, 190}, 0);
    controller.setEnabled(true);
    ASSERT_FALSE(passes(down, {260, 190}));
    passesQuietly("marked drag while pending", dragged, {300, 300}, marker);
    passesQuietly("second press while pending", down, {300, 300}, 0);
}

// --- the system switching the tap off

TEST_F(ControllerTest, TapSwitchedOffWithThePermissionIsReenabledAtOnce) {
    ASSERT_TRUE(start());
    ASSERT_FALSE(passes(down, {150, 130}));
    ASSERT_FALSE(passes(dragged, {170, 130}));
    for (EventType reason : {EventType::tapDisabledByTimeout, EventType::tapDisabledByUserInput}) {
        desktop.events.disableTaps(reason);
        EXPECT_TRUE(desktop.events.tapEnabled());
        EXPECT_EQ(logMessages().back(), "event tap was disabled by the system, re-enabled");
        // The drag goes on where it was.
        ASSERT_NE(dragging(controller), nullptr);
    }
    const auto lines = logMessages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "event tap was disabled by the system, re-enabled"), 2);
    // Handed directly, the notice comes back as it went in.
    EXPECT_TRUE(passes(EventType::tapDisabledByTimeout, {0, 0}));
    EXPECT_EQ(logMessages().size(), lines.size() + 1);
    desktop.events.inject(up, {180, 130});
    desktop.clock.runDue();
    EXPECT_EQ(frame().origin, (Point{130, 100}));
    EXPECT_TRUE(isIdle(controller));
}

TEST_F(ControllerTest, TapSwitchedOffWithoutThePermissionStaysOffUntilItReturns) {
    ASSERT_TRUE(start());
    ASSERT_FALSE(passes(down, {150, 130}));
    desktop.accessibility.trusted = false;
    desktop.events.disableTaps(EventType::tapDisabledByTimeout);
    EXPECT_FALSE(desktop.events.tapEnabled());
    EXPECT_EQ(logMessages().back(), "event tap was disabled by the system; Accessibility permission missing, left off");
    // The rest of the press will never be seen: it is dropped.
    EXPECT_TRUE(isIdle(controller));

    // While it is off, the user's events go straight to the windows.
    desktop.events.inject(down, {50, 50});
    EXPECT_EQ(desktop.events.received().size(), 1u);

    const auto lines = logMessages().size();
    desktop.clock.advance(5.75);  // checks at 2 and 4 s find no permission
    EXPECT_FALSE(desktop.events.tapEnabled());
    EXPECT_EQ(logMessages().size(), lines);

    desktop.accessibility.trusted = true;
    desktop.clock.advance(0.125);
    EXPECT_FALSE(desktop.events.tapEnabled());
    desktop.clock.advance(0.125);  // the check at 6 s
    EXPECT_TRUE(desktop.events.tapEnabled());
    EXPECT_EQ(logMessages().back(), "event tap re-enabled");
    EXPECT_EQ(logMessages().size(), lines + 1);

    // The check stops once the tap is back.
    desktop.clock.advance(10);
    EXPECT_EQ(logMessages().size(), lines + 1);
    EXPECT_TRUE(isIdle(controller));
}

TEST_F(ControllerTest, ANoticeWithThePermissionBackEndsTheCheck) {
    ASSERT_TRUE(start());
    desktop.accessibility.trusted = false;
    desktop.events.disableTaps(EventType::tapDisabledByUserInput);
    EXPECT_TRUE(passes(EventType::tapDisabledByUserInput, {0, 0}));  // a second notice: one check
    desktop.accessibility.trusted = true;
    EXPECT_TRUE(passes(EventType::tapDisabledByTimeout, {0, 0}));
    EXPECT_TRUE(desktop.events.tapEnabled());
    const auto lines = logMessages();
    EXPECT_EQ(lines.back(), "event tap was disabled by the system, re-enabled");
    desktop.clock.advance(10);
    EXPECT_EQ(logMessages(), lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "event tap was disabled by the system; Accessibility permission missing, left off"),
              2);
}

TEST_F(ControllerTest, AControllerThatIsGoneLeavesItsTapOff) {
    {
        DragController scoped(platform, windows, holder, permission, placement, log);
        ASSERT_TRUE(scoped.start());
    }
    EXPECT_TRUE(desktop.events.hasTap());  // still installed in the run loop
    EXPECT_FALSE(desktop.events.tapEnabled());
    desktop.events.inject(down, {260, 190});
    desktop.events.inject(up, {260, 190});
    EXPECT_EQ(desktop.agentInput.clicks(), 1);
}

TEST_F(ControllerTest, AControllerThatIsGoneChecksThePermissionNoMore) {
    {
        DragController scoped(platform, windows, holder, permission, placement, log);
        ASSERT_TRUE(scoped.start());
        desktop.accessibility.trusted = false;
        desktop.events.disableTaps(EventType::tapDisabledByTimeout);
    }
    desktop.accessibility.trusted = true;
    const auto lines = logMessages();
    desktop.clock.advance(5);
    EXPECT_FALSE(desktop.events.tapEnabled());
    EXPECT_EQ(logMessages(), lines);
}

}  // namespace
