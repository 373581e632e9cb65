/*
 * Opens windows on a simulated desktop and checks which one the lookup finds under a point, how it
 * reads a frame and what it logs when the agent's window list cannot be read. Most tests change
 * the simulated agent, ask the lookup again and compare window numbers, frames or the log text.
 * The choice of the largest shown window is tested apart, first on hand-made lists without the
 * fixture and then on the simulated window server's list.
 */
#include "app/pip/pip_lookup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/sim/sim_desktop.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

class PiPLookupTest : public ::testing::Test {
protected:
    // Without the permission the agent's window list cannot be read, so tests start with it and
    // one takes it away.
    PiPLookupTest() { desktop.accessibility.trusted = true; }

    int open(const Rect& frame) { return desktop.agent.open(frame, std::nullopt, 0); }
    // The number of the window found, or 0 for none, which lets tests compare with a plain number.
    int windowUnder(Point p) {
        const auto w = lookup.pipWindow(p);
        return w ? sim::SimAccessibility::windowNumber(*w->element) : 0;
    }
    // A log file that does not exist gives an empty text too, so "" means that nothing was logged.
    std::string logText() {
        std::ifstream in(log.url());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The order matters: members are built from top to bottom, and each one below uses some of
    // those above.
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    Log log{desktop.clock, desktop.environment};
    PiPActivity activity;
    PiPLookup lookup{desktop.workspace, desktop.accessibility, activity, log};
};

}  // namespace

// A missing agent is a normal state and stays quiet, unlike an agent whose window list cannot be
// read.
TEST_F(PiPLookupTest, NoAgentMeansNoWindowAndNoLogLine) {
    open(Rect(100, 100, 320, 180));
    desktop.quitAgent();
    EXPECT_FALSE(lookup.pipAgentPID());
    EXPECT_FALSE(lookup.pipWindow({200, 200}));
    EXPECT_EQ(logText(), "");
}

TEST_F(PiPLookupTest, FirstRegisteredAgentProcessIsUsed) {
    const auto first = *lookup.pipAgentPID();
    // A second process with the same bundle identifier, registered after the first, must not
    // replace it.
    desktop.workspace.launched(RunningApplication{9999, std::string(kPiPAgentBundleIdentifier)});
    EXPECT_EQ(lookup.pipAgentPID(), first);
}

// Left and top edges belong to the window, right and bottom do not: 100 + 320 = 420 and 200 + 180
// = 380 are already outside.
TEST_F(PiPLookupTest, ContainmentIsHalfOpen) {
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

// Both limits are exclusive and both must be met: 60 by 200 fails on the width alone, 200 by 40 on
// the height alone.
TEST_F(PiPLookupTest, WindowsMustBeWiderThan60AndTallerThan40) {
    const struct {
        Size size;
        bool found;
    } cases[] = {{{60, 200}, false}, {{200, 40}, false}, {{61, 41}, true}};
    for (const auto& c : cases) {
        // A fresh desktop for each size, so that no window of an earlier case lies under the same
        // point.
        test::TempHome h;
        sim::SimDesktop d{h.str()};
        d.accessibility.trusted = true;
        Log l{d.clock, d.environment};
        PiPActivity a;
        PiPLookup lk{d.workspace, d.accessibility, a, l};
        d.agent.open(Rect({0, 0}, c.size), std::nullopt, 0);
        EXPECT_EQ(lk.pipWindow({10, 10}).has_value(), c.found) << c.size.width << "x" << c.size.height;
    }
}

TEST_F(PiPLookupTest, SmallWindowsAreSkippedWhateverTheirOrder) {
    const int pipBelow = open(Rect(0, 0, 320, 180));
    // It covers (20, 20) and comes before the larger window in the list, but its 40 by 40 is too
    // small to count.
    open(Rect(10, 10, 40, 40));  // a control in front
    EXPECT_EQ(windowUnder({20, 20}), pipBelow);

    const int pipInFront = open(Rect(0, 0, 480, 270));  // newest: first in the list
    EXPECT_EQ(windowUnder({20, 20}), pipInFront);
}

TEST_F(PiPLookupTest, UnreadableWindowIsSkippedSilently) {
    const int back = open(Rect(0, 0, 320, 180));
    const int front = open(Rect(0, 0, 320, 180));
    // The window in front covers the point as well; with its size unreadable the search goes on to
    // the one behind.
    desktop.agent.window(front)->sizeFault = sim::AttributeFault::fails;
    EXPECT_EQ(windowUnder({20, 20}), back);
    EXPECT_EQ(logText(), "");
}

TEST_F(PiPLookupTest, UnreadableWindowListLogsOneLinePerCall) {
    open(Rect(0, 0, 320, 180));
    desktop.agent.windowsUnreadable = true;
    const auto pid = std::to_string(*lookup.pipAgentPID());
    EXPECT_FALSE(lookup.pipWindow({20, 20}));
    EXPECT_FALSE(lookup.pipWindow({20, 20}));
    const std::string line =
        "2025-03-14T09:26:53Z PIPAgent pid " + pid + ": could not read its windows via Accessibility\n";
    // Repeats are not held back. The simulated clock stands still between the calls, so both lines
    // carry the same time.
    EXPECT_EQ(logText(), line + line);
}

TEST_F(PiPLookupTest, WithoutPermissionTheWindowListCannotBeRead) {
    open(Rect(0, 0, 320, 180));
    desktop.accessibility.trusted = false;
    EXPECT_FALSE(lookup.pipWindow({20, 20}));
    EXPECT_NE(logText().find("could not read its windows via Accessibility"), std::string::npos);
}

TEST_F(PiPLookupTest, AxFrameNeedsBothReads) {
    const int n = open(Rect(5, 6, 320, 180));
    const auto element = desktop.accessibility.windowElement(n);
    EXPECT_EQ(lookup.axFrame(element), Rect(5, 6, 320, 180));

    desktop.agent.window(n)->sizeFault = sim::AttributeFault::fails;
    EXPECT_FALSE(lookup.axFrame(element));

    // A value of the wrong type leaves that half at zero.
    desktop.agent.window(n)->sizeFault = sim::AttributeFault::wrongType;
    EXPECT_EQ(lookup.axFrame(element), Rect(5, 6, 0, 0));

    // Once the window is closed its element gives no frame at all, not a zero one.
    desktop.agent.close(n);
    EXPECT_FALSE(lookup.axFrame(element));
}

// Unlike the search under a point, this has no lower limit on the height: 61 by 40 is accepted,
// while 60 by 900 is refused despite its larger area.
TEST(PiPLookupLargestShown, IsTheOwnersLargestWindowWiderThan60) {
    constexpr std::int32_t kAgent = 412;
    auto window = [](std::int32_t owner, Rect bounds) { return WindowInfo{7, owner, bounds, 0}; };
    const struct {
        const char* name;
        std::vector<WindowInfo> windows;
        std::optional<Rect> shown;
    } cases[] = {
        {"empty list", {}, std::nullopt},
        {"one window", {window(kAgent, Rect(10, 20, 480, 270))}, Rect(10, 20, 480, 270)},
        {"the larger of two, whatever the order",
         {window(kAgent, Rect(0, 0, 320, 180)), window(kAgent, Rect(5, 5, 480, 270))},
         Rect(5, 5, 480, 270)},
        {"equal areas: the first",
         {window(kAgent, Rect(1, 1, 270, 480)), window(kAgent, Rect(2, 2, 480, 270))},
         Rect(1, 1, 270, 480)},
        {"60 wide is not a PiP window; 61 is",
         {window(kAgent, Rect(0, 0, 60, 900)), window(kAgent, Rect(3, 3, 61, 40))},
         Rect(3, 3, 61, 40)},
        {"other processes are skipped",
         {window(413, Rect(0, 0, 900, 900)), window(kAgent, Rect(7, 8, 100, 100))},
         Rect(7, 8, 100, 100)},
    };
    for (const auto& c : cases) EXPECT_EQ(PiPLookup::largestShown(c.windows, kAgent), c.shown) << c.name;
}

TEST_F(PiPLookupTest, LargestShownReadsTheSimulatedWindowServer) {
    // Both windows are shown away from the agent's own frames, at 50 instead of 100 and at 620
    // instead of 600, so the result proves that the shown bounds are used.
    desktop.agent.open(Rect(100, 100, 320, 180), Rect(50, 110, 320, 180), 1e12);
    desktop.agent.open(Rect(600, 100, 480, 270), Rect(620, 100, 480, 270), 1e12);
    const auto windows = desktop.windowServer.onScreenWindows();
    ASSERT_TRUE(windows);
    EXPECT_EQ(PiPLookup::largestShown(*windows, *desktop.agent.pid()), Rect(620, 100, 480, 270));
}
