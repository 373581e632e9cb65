// The watcher started on the simulated desktop: the agent opens windows,
// quits and starts again; everything arrives through the observer, the
// workspace and the timers.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/pip/watcher_fixture.hpp"

using namespace floatmere;
using namespace floatmere::testing;

namespace {

class OpenWatcherDesktopTest : public PiPDesktopTest {
protected:
    size_t count(const std::string& prefix) {
        size_t n = 0;
        for (const auto& line : logLines()) n += line.starts_with(prefix);
        return n;
    }
};

TEST_F(OpenWatcherDesktopTest, ANewWindowGlidesFromWhereItIsShownToTheRememberedCentre) {
    desktop.preferences.standard().setObject("lastCenter", PlistArray{1400.0, 40.0});
    watcher->start();
    const Rect final(1100, 645, 320, 180);
    // The window server grows the window out of the video over half a second.
    const int window = desktop.agent.open(final, Rect(560, 380, 160, 90), 0.5);

    std::vector<Rect> shown;
    desktop.clock.advance(kTick / 2);
    for (int i = 0; i < 150; ++i) {
        desktop.clock.advance(kTick);
        shown.push_back(*desktop.agent.shownFrame(*desktop.agent.window(window)));
    }

    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "watching PIPAgent (pid 412) for new PiP windows");
    EXPECT_EQ(lines[1], "PiP opened at (1100.0, 645.0, 320.0, 180.0), soft true, target (1120.0, 25.0)");
    EXPECT_EQ(lines[2], "opening: final (1100.0, 645.0, 320.0, 180.0), target (1120.0, 25.0), soft true");
    EXPECT_TRUE(lines[3].starts_with("opening: took over at (")) << lines[3];
    EXPECT_TRUE(lines[3].ends_with(", after 1 ticks")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("opening done after ")) << lines[4];
    EXPECT_TRUE(lines[4].ends_with(" ticks at (1120.0, 25.0, 320.0, 180.0)")) << lines[4];

    // It starts where the window server showed it and never jumps on the way.
    const auto writes = writesTo(window);
    ASSERT_FALSE(writes.empty());
    EXPECT_NEAR(writes.front().position.x, final.minX(), 1e-9);
    EXPECT_NEAR(writes.front().position.y, final.minY(), 1e-9);
    EXPECT_LT(std::hypot(shown.front().midX() - 640, shown.front().midY() - 425), 30);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LT(std::hypot(shown[i].midX() - shown[i - 1].midX(), shown[i].midY() - shown[i - 1].midY()), 30)
            << "tick " << i;
    EXPECT_EQ(frameOf(window), Rect(1120, 25, 320, 180));
    EXPECT_EQ(shown.back(), Rect(1120, 25, 320, 180));

    // The agent's echoes of the glide are never taken for a new window.
    desktop.clock.advance(5);
    EXPECT_EQ(count("PiP opened at "), 1u);
}

TEST_F(OpenWatcherDesktopTest, WindowsAlreadyOpenAtStartAreLeftWhereTheyAre) {
    desktop.preferences.standard().setObject("lastCenter", PlistArray{1400.0, 40.0});
    const int window = open(Rect(1100, 645, 320, 180));
    desktop.clock.advance(1);
    watcher->start();
    desktop.clock.advance(3);

    EXPECT_EQ(logLines(), std::vector<std::string>{"watching PIPAgent (pid 412) for new PiP windows"});
    EXPECT_EQ(frameOf(window), Rect(1100, 645, 320, 180));
    EXPECT_TRUE(accessibility.writes.empty());
}

TEST_F(OpenWatcherDesktopTest, TheRestartedAgentIsPickedUpAtOnceThroughItsLaunch) {
    watcher->start();
    desktop.clock.advance(0.3);
    const auto pid = desktop.startAgent();
    ASSERT_EQ(pid, 413);
    // A window the restarted agent shows before the launch news arrives.
    const int window = open(Rect(1100, 645, 320, 180), {-200, -100}, 0.5);
    desktop.clock.runDue();

    EXPECT_EQ(windows.observedPID(), 413);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "watching PIPAgent (pid 412) for new PiP windows");
    EXPECT_EQ(lines[1], "PiP opened at (1100.0, 645.0, 320.0, 180.0), soft true, target (1100.0, 645.0)");
    EXPECT_EQ(lines[2], "opening: final (1100.0, 645.0, 320.0, 180.0), target (1100.0, 645.0), soft true");
    EXPECT_EQ(lines[3], "watching PIPAgent (pid 413) for new PiP windows");

    // The new observer delivers the agent's notifications from now on.
    desktop.clock.advance(3);
    EXPECT_EQ(frameOf(window).origin, (Point{1100, 645}));
    const int next = open(Rect(200, 150, 320, 180), {100, 100}, 0.5);
    desktop.clock.advance(3);
    EXPECT_EQ(count("PiP opened at "), 2u);
    EXPECT_EQ(count("opening done after "), 2u);
    EXPECT_EQ(frameOf(next).origin, (Point{200, 150}));
}

TEST_F(OpenWatcherDesktopTest, TheTimerAttachesWithinASecondWhenTheLaunchCouldNotBeUsed) {
    const double started = desktop.clock.now();
    watcher->start();
    desktop.clock.advance(0.3);
    desktop.accessibility.observerCreationFails = true;
    desktop.startAgent();
    desktop.clock.runDue();
    EXPECT_EQ(windows.observedPID(), 412);

    // Launches of anything but the agent change nothing.
    desktop.accessibility.observerCreationFails = false;
    desktop.workspace.launched(RunningApplication{900, std::string("com.apple.Safari")});
    desktop.workspace.launched(RunningApplication{901, std::nullopt});
    desktop.workspace.postLaunchWithoutApplication();
    desktop.clock.advance(started + 0.99 - desktop.clock.now());
    EXPECT_EQ(windows.observedPID(), 412);
    EXPECT_EQ(count("watching PIPAgent"), 1u);

    desktop.clock.advance(0.02);
    EXPECT_EQ(windows.observedPID(), 413);
    EXPECT_EQ(logLines().back(), "watching PIPAgent (pid 413) for new PiP windows");
}

TEST_F(OpenWatcherDesktopTest, AnAgentThatStartsLaterIsWatchedFromItsLaunch) {
    desktop.quitAgent();
    watcher->start();
    desktop.clock.advance(2.5);
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(windows.observedPID(), 0);

    desktop.startAgent();
    desktop.clock.runDue();
    EXPECT_EQ(logLines(), std::vector<std::string>{"watching PIPAgent (pid 413) for new PiP windows"});
}

}  // namespace
