#include "app/pip/agent_windows.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/sim/sim_desktop.hpp"
#include "tests/support/calls_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;
using Calls = sim::SimDesktop::Calls;

namespace {

class AgentWindowsTest : public ::testing::Test {
protected:
    AgentWindowsTest() { desktop.accessibility.trusted = true; }

    int open(const Rect& frame) { return desktop.agent.open(frame, std::nullopt, 0); }
    int windowUnder(Point p) {
        const auto w = windows.pipWindow(p);
        return w ? sim::SimAccessibility::windowNumber(*w->element) : 0;
    }
    std::string logText() {
        std::ifstream in(log.url());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    Platform platform = desktop.platform();
    Log log{desktop.clock, desktop.environment};
    PiPHolder holder;
    PermissionGate permission{desktop.clock, desktop.accessibility};
    AgentWindows windows{platform, holder, permission, log};
};

constexpr Calls kNone{};
constexpr Calls kFrameRead{2, 0, 0, 0, 0};

// Presses decided from what is known of the agent's windows, with events
// that name no window under the pointer, and when frames are read again.
class KnownWindowsTest : public AgentWindowsTest {
protected:
    KnownWindowsTest() {
        window = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
        desktop.clock.runDue();
        windows.start();  // reads the open window
        windows.observe(*desktop.agent.pid());
    }

    // What deciding a press at `at` costs, and whether it lands on the window.
    Calls pressAt(Point at, bool onTheWindow) {
        const auto before = desktop.calls();
        const auto found = windows.windowAt(at, 0);
        EXPECT_EQ(found.has_value(), onTheWindow) << at.x << ", " << at.y;
        return desktop.calls() - before;
    }
    // The agent's notifications arrive.
    void notified() { desktop.clock.runDue(); }
    AXElementRef element() { return desktop.accessibility.windowElement(window); }

    int window = 0;
};

TEST_F(KnownWindowsTest, ItsOwnMoveIsKnownAndTheAgentsIsReadOnceTheAgentIsQuiet) {
    EXPECT_EQ(pressAt({50, 50}, false), kNone);
    EXPECT_EQ(pressAt({260, 190}, true), kFrameRead);
    // Floatmere moves the window: the notification that follows is its echo.
    windows.moveWindow(element(), {500, 400}, desktop.clock.now());
    notified();
    EXPECT_EQ(pressAt({260, 190}, false), kNone);
    EXPECT_EQ(pressAt({600, 450}, true), kFrameRead);
    // The agent moves it: until it has been quiet a while, a press anywhere
    // reads it first...
    desktop.clock.advance(1);
    desktop.agent.move(window, {900, 500});
    notified();
    EXPECT_EQ(pressAt({600, 450}, false), kFrameRead);
    desktop.agent.move(window, {900, 500});
    notified();
    // ... then it is read once, off the press's path, and known again.
    const auto before = desktop.calls();
    desktop.clock.advance(1);
    EXPECT_EQ(desktop.calls() - before, kFrameRead);
    EXPECT_EQ(pressAt({600, 450}, false), kNone);
    EXPECT_EQ(pressAt({1000, 550}, true), kFrameRead);
}

TEST_F(KnownWindowsTest, OnlyANoticeOfTheWindowFloatmereJustWroteIsAnEchoAndItIsCheckedOnceQuiet) {
    std::vector<bool> echoes;
    const auto told =
        windows.onNotice([&](WindowNotification, const AXElementRef&, bool echo) { echoes.push_back(echo); });
    const int other = open(Rect(700, 100, 320, 180));
    notified();
    EXPECT_EQ(echoes, std::vector<bool>{false});  // a creation
    windows.moveWindow(element(), {500, 400}, desktop.clock.now());
    notified();
    // Another window's creation and moves, right after, are news.
    const int third = open(Rect(700, 500, 320, 180));
    desktop.agent.move(other, {800, 100});
    notified();
    EXPECT_EQ(echoes, (std::vector<bool>{false, true, false, false}));
    // The agent moves the written window on its own, still within the
    // echo's time: taken for an echo, but read once the agent is quiet...
    desktop.clock.advance(0.1);
    desktop.agent.move(window, {16, 41});
    notified();
    EXPECT_EQ(echoes.back(), true);
    desktop.clock.advance(1);
    // ... and known where the agent put it.
    EXPECT_EQ(pressAt({600, 450}, false), kNone);
    EXPECT_EQ(pressAt({100, 100}, true), kFrameRead);
    // After the echo's time, a notice of it is news.
    windows.moveWindow(element(), {500, 400}, desktop.clock.now());
    desktop.clock.advance(0.4);
    desktop.agent.move(window, {16, 41});
    notified();
    EXPECT_EQ(echoes.back(), false);
    desktop.agent.close(third);
}

TEST_F(KnownWindowsTest, AnOpeningIsNeverShownAsAnotherWindowWhereThatOneIsKnown) {
    // Opening right beside the known window, shown far from it still.
    const Rect final(130, 110, 320, 180);
    const int opening = desktop.agent.open(final, Rect(600, 500, 480, 270), 1e12);
    const auto listed = desktop.windowServer.onScreenWindows();
    ASSERT_TRUE(listed);
    EXPECT_EQ(windows.shownOpening(desktop.accessibility.windowElement(opening), final, *listed, *desktop.agent.pid()),
              Rect(600, 500, 480, 270));
}

TEST_F(KnownWindowsTest, ChangedFramesWaitWhileTheUserHoldsAWindowOrThePermissionIsMissing) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "permission missing");
        holder.pressWithheld(held);
        desktop.accessibility.trusted = held;
        desktop.agent.move(window, {held ? 900.0 : 100.0, 500});
        notified();
        auto before = desktop.calls();
        desktop.clock.advance(2);
        EXPECT_EQ(desktop.calls() - before, kNone);
        holder.pressWithheld(false);
        desktop.accessibility.trusted = true;
        before = desktop.calls();
        desktop.clock.advance(1);
        EXPECT_EQ(desktop.calls() - before, kFrameRead);
        // Known where it went: a press elsewhere asks nobody.
        EXPECT_EQ(pressAt({50, 50}, false), kNone);
    }
}

TEST_F(KnownWindowsTest, ANumberIsTakenForAWindowOnlyWhereTheListAndTheFrameAgree) {
    // A second window opens: the system's animation shows it over the first
    // window's place, where the agent's frame of the first window lies.
    const int second = desktop.agent.open(Rect(900, 500, 320, 180), Rect(0, 0, 640, 360), 0.5);
    notified();
    desktop.clock.advance(0.05);
    const Point onFirst{260, 190};
    const auto shownThere = desktop.windowServer.windowNumberAt(onFirst);
    ASSERT_EQ(shownThere, second);
    auto found = windows.windowAt(onFirst, shownThere);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->element->isSameElement(*element()));
    // Once the animation is over, a press on each window costs its frame
    // (and the list's copy for a number not seen before), no more.
    desktop.clock.advance(1);
    for (const int w : {window, second}) {
        const Point at = desktop.agent.window(w)->frame.center();
        const auto before = desktop.calls();
        found = windows.windowAt(at, desktop.windowServer.windowNumberAt(at));
        ASSERT_TRUE(found.has_value()) << w;
        EXPECT_TRUE(found->element->isSameElement(*desktop.accessibility.windowElement(w))) << w;
        EXPECT_LE((desktop.calls() - before).total(), 3) << w;
    }
}

TEST_F(KnownWindowsTest, BeyondTheWindowsItKeepsTheAgentIsAskedForItsList) {
    // The agent announces more windows than are kept (none of them closes
    // with a word): what is known may lack one, so the agent is asked.
    for (std::size_t i = 0; i < KnownWindows::kMostWindows; ++i) {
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

TEST_F(AgentWindowsTest, NoAgentMeansNoWindowAndNoLogLine) {
    open(Rect(100, 100, 320, 180));
    desktop.quitAgent();
    EXPECT_FALSE(windows.pipAgentPID());
    EXPECT_FALSE(windows.pipWindow({200, 200}));
    EXPECT_EQ(logText(), "");
}

TEST_F(AgentWindowsTest, FirstRegisteredAgentProcessIsUsed) {
    const auto first = *windows.pipAgentPID();
    desktop.workspace.launched(RunningApplication{9999, std::string(kPiPAgentBundleIdentifier)});
    EXPECT_EQ(windows.pipAgentPID(), first);
}

TEST_F(AgentWindowsTest, ContainmentIsHalfOpen) {
    open(Rect(100, 200, 320, 180));
    const struct {
        Point p;
        bool inside;
    } cases[] = {
        {{100, 200}, true},      // top-left corner
        {{419.5, 379.5}, true},  // just inside the far corner
        {{420, 250}, false},     // right edge
        {{200, 380}, false},     // bottom edge
        {{99.99, 250}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(windowUnder(c.p) != 0, c.inside) << c.p.x << ", " << c.p.y;
}

TEST_F(AgentWindowsTest, WindowsMustBeWiderThan60AndTallerThan40) {
    const struct {
        Size size;
        bool found;
    } cases[] = {{{60, 200}, false}, {{200, 40}, false}, {{61, 41}, true}};
    for (const auto& c : cases) {
        test::TempHome h;
        sim::SimDesktop d{h.str()};
        d.accessibility.trusted = true;
        Log l{d.clock, d.environment};
        PiPHolder h2;
        PermissionGate g{d.clock, d.accessibility};
        AgentWindows lk{d.platform(), h2, g, l};
        d.agent.open(Rect({0, 0}, c.size), std::nullopt, 0);
        EXPECT_EQ(lk.pipWindow({10, 10}).has_value(), c.found) << c.size.width << "x" << c.size.height;
    }
}

TEST_F(AgentWindowsTest, SmallWindowsAreSkippedWhateverTheirOrder) {
    const int pipBelow = open(Rect(0, 0, 320, 180));
    open(Rect(10, 10, 40, 40));  // a control in front
    EXPECT_EQ(windowUnder({20, 20}), pipBelow);

    const int pipInFront = open(Rect(0, 0, 480, 270));  // newest: first in the list
    EXPECT_EQ(windowUnder({20, 20}), pipInFront);
}

TEST_F(AgentWindowsTest, UnreadableWindowIsSkippedSilently) {
    const int back = open(Rect(0, 0, 320, 180));
    const int front = open(Rect(0, 0, 320, 180));
    desktop.agent.window(front)->sizeFault = sim::AttributeFault::fails;
    EXPECT_EQ(windowUnder({20, 20}), back);
    EXPECT_EQ(logText(), "");
}

TEST_F(AgentWindowsTest, UnreadableWindowListLogsOneLinePerCall) {
    open(Rect(0, 0, 320, 180));
    desktop.agent.windowsUnreadable = true;
    const auto pid = std::to_string(*windows.pipAgentPID());
    EXPECT_FALSE(windows.pipWindow({20, 20}));
    EXPECT_FALSE(windows.pipWindow({20, 20}));
    const std::string line =
        "2025-03-14T09:26:53Z PIPAgent pid " + pid + ": could not read its windows via Accessibility\n";
    EXPECT_EQ(logText(), line + line);
}

TEST_F(AgentWindowsTest, WithoutPermissionTheWindowListCannotBeRead) {
    open(Rect(0, 0, 320, 180));
    desktop.accessibility.trusted = false;
    EXPECT_FALSE(windows.pipWindow({20, 20}));
    EXPECT_NE(logText().find("could not read its windows via Accessibility"), std::string::npos);
}

TEST_F(AgentWindowsTest, AxFrameNeedsBothReadsAndKeepsWhyOneFailed) {
    const int n = open(Rect(5, 6, 320, 180));
    const auto element = desktop.accessibility.windowElement(n);
    EXPECT_EQ(windows.axFrame(element).value, Rect(5, 6, 320, 180));

    desktop.agent.window(n)->sizeFault = sim::AttributeFault::fails;
    EXPECT_FALSE(windows.axFrame(element));
    EXPECT_NE(windows.axFrame(element).status, AXError::success);

    // A value of the wrong type leaves that half at zero.
    desktop.agent.window(n)->sizeFault = sim::AttributeFault::wrongType;
    EXPECT_EQ(windows.axFrame(element).value, Rect(5, 6, 0, 0));

    desktop.accessibility.trusted = false;
    EXPECT_EQ(windows.axFrame(element).status, AXError::apiDisabled);
    desktop.accessibility.trusted = true;

    desktop.agent.close(n);
    EXPECT_EQ(windows.axFrame(element).status, AXError::invalidUIElement);
}

TEST_F(AgentWindowsTest, AnOpeningIsShownAsTheOwnersWindowWiderThan60NearestItsFinalFrame) {
    constexpr std::int32_t kAgent = 412;
    const Rect final(0, 0, 320, 180);
    const auto element = desktop.accessibility.windowElement(open(final));
    auto window = [](std::int32_t owner, Rect bounds) { return WindowInfo{7, owner, bounds, 0}; };
    const struct {
        const char* name;
        std::vector<WindowInfo> windows;
        std::optional<Rect> shown;
    } cases[] = {
        {"empty list", {}, std::nullopt},
        {"one window", {window(kAgent, Rect(10, 20, 480, 270))}, Rect(10, 20, 480, 270)},
        {"the nearer of two, whatever the order or size",
         {window(kAgent, Rect(900, 600, 720, 405)), window(kAgent, Rect(5, 5, 320, 180))},
         Rect(5, 5, 320, 180)},
        {"equally near: the first",
         {window(kAgent, Rect(10, 0, 320, 180)), window(kAgent, Rect(-10, 0, 320, 180))},
         Rect(10, 0, 320, 180)},
        {"60 wide is not a PiP window; 61 is",
         {window(kAgent, Rect(130, 0, 60, 180)), window(kAgent, Rect(300, 300, 61, 40))},
         Rect(300, 300, 61, 40)},
        {"other processes are skipped",
         {window(413, Rect(0, 0, 320, 180)), window(kAgent, Rect(700, 800, 100, 100))},
         Rect(700, 800, 100, 100)},
    };
    for (const auto& c : cases) EXPECT_EQ(windows.shownOpening(element, final, c.windows, kAgent), c.shown) << c.name;
}
