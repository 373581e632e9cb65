// Which agent notifications and windows the watcher acts on, and how it
// attaches to the agent.
#include <gtest/gtest.h>

#include "tests/app/pip/watcher_fixture.hpp"

using namespace floatmere;
using namespace floatmere::testing;

namespace {

class OpenWatcherTest : public PiPDesktopTest {
protected:
    std::vector<std::string> linesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& line : logLines())
            if (line.starts_with(prefix)) found.push_back(line);
        return found;
    }
    size_t openedLines() { return linesStartingWith("PiP opened at ").size(); }
};

TEST_F(OpenWatcherTest, ANewWindowIsPlacedForOnePoint6SecondsButNoCreationWaits) {
    const int window = open(Rect(1100, 645, 480, 270));
    const double t = desktop.clock.now();
    watcher->windowCreated(element(window));

    EXPECT_TRUE(gliding());
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "PiP opened at (1100.0, 645.0, 480.0, 270.0), soft true, target (1100.0, 645.0)");
    EXPECT_EQ(lines[1], "opening: final (1100.0, 645.0, 480.0, 270.0), target (1100.0, 645.0), soft true");

    // Meanwhile moves and resizes only move lastEvent, even after a quiet gap...
    const int other = open(Rect(100, 100, 480, 270));
    for (const auto notice : {WindowNotification::moved, WindowNotification::resized}) {
        desktop.clock.advance(0.7);
        watcher->notification(notice, element(other), false);
    }
    desktop.clock.advance(t + 1.59 - desktop.clock.now());
    watcher->notification(WindowNotification::moved, element(other), false);
    EXPECT_EQ(openedLines(), 1u);
    // ... but another window's creation is news at once.
    watcher->notification(WindowNotification::created, element(other), false);
    EXPECT_EQ(openedLines(), 2u);
}

TEST_F(OpenWatcherTest, EchoesAndNotificationsInQuickSuccessionAreNotActedOn) {
    const struct {
        WindowNotification notice;
        const char* name;
        double sinceLastEvent;
        bool echo;
        bool actedOn;
    } cases[] = {
        {WindowNotification::moved, "AXWindowMoved", 2.0, true, false},
        {WindowNotification::moved, "AXWindowMoved", 2.0, false, true},
        {WindowNotification::resized, "AXWindowResized", 2.0, true, false},
        {WindowNotification::resized, "AXWindowResized", 1.0, false, false},
        {WindowNotification::resized, "AXWindowResized", 1.5, false, false},  // the quiet gap must be exceeded
        {WindowNotification::resized, "AXWindowResized", 1.6, false, true},
        {WindowNotification::moved, "AXWindowMoved", 30.0, false, true},
        {WindowNotification::created, "AXWindowCreated", 0.1, false, true},
    };
    const int window = open(Rect(300, 200, 480, 270));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.sinceLastEvent));
        desktop.clock.advance(2.0);  // past any placing time
        // The echo of a move of Floatmere's sets lastEvent without being acted on.
        watcher->notification(WindowNotification::moved, element(window), true);
        const size_t before = openedLines();

        desktop.clock.advance(c.sinceLastEvent);
        watcher->notification(c.notice, element(window), c.echo);
        EXPECT_EQ(openedLines(), before + (c.actedOn ? 1 : 0));
    }
}

TEST_F(OpenWatcherTest, MovesAndResizesWhileTheButtonIsDownAreTheUsers) {
    const int window = open(Rect(300, 200, 480, 270));
    desktop.events.inject(EventType::leftMouseDown, {700, 800});
    for (const auto notice : {WindowNotification::moved, WindowNotification::resized}) {
        desktop.clock.advance(2.0);
        watcher->notification(notice, element(window), false);
    }
    EXPECT_EQ(openedLines(), 0u);
    watcher->notification(WindowNotification::created, element(window), false);
    EXPECT_EQ(openedLines(), 1u);
}

TEST_F(OpenWatcherTest, TheFirstMoveEverCountsAsANewWindow) {
    const int window = open(Rect(300, 200, 480, 270));
    watcher->notification(WindowNotification::moved, element(window), false);
    EXPECT_EQ(openedLines(), 1u);
}

TEST_F(OpenWatcherTest, WindowsTooNarrowOrTooWideAreIgnored) {
    const std::vector<Screen> primary1440{Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}};
    const std::vector<Screen> main1920{Screen{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055)}};
    const struct {
        std::vector<Screen> screens;
        Size size;
        const char* line;  // null: ignored silently
    } cases[] = {
        {primary1440, {60, 400}, nullptr},
        {primary1440, {61, 40}, "PiP opened at (100.0, 100.0, 61.0, 40.0), soft true, target (100.0, 100.0)"},
        {primary1440, {792, 400}, "PiP opened at (100.0, 100.0, 792.0, 400.0), soft true, target (100.0, 100.0)"},
        {primary1440, {793, 400}, "ignored: too large to be PiP ((100.0, 100.0, 793.0, 400.0))"},
        {main1920, {1056, 594}, "PiP opened at (100.0, 100.0, 1056.0, 594.0), soft true, target (100.0, 100.0)"},
        {main1920, {1057, 594}, "ignored: too large to be PiP ((100.0, 100.0, 1057.0, 594.0))"},
        {{}, {1056, 594}, "PiP opened at (100.0, 100.0, 1056.0, 594.0), soft true, target (100.0, 100.0)"},
        {{}, {1057, 594}, "ignored: too large to be PiP ((100.0, 100.0, 1057.0, 594.0))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "silent");
        std::filesystem::remove(log.url());
        auto fresh = std::make_shared<OpenWatcher>(platform, windows, holder, glides, permission, placement, log);
        desktop.screens.set(c.screens);
        const int window = open(Rect({100, 100}, c.size));
        fresh->windowCreated(element(window));

        const auto lines = logLines();
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], c.line);
        }
        desktop.agent.close(window);
        desktop.clock.advance(2);
    }
}

TEST_F(OpenWatcherTest, AWindowMuchLargerThanTheLastPiPWindowIsClosing) {
    const struct {
        Size size;
        const char* line;
    } cases[] = {
        {{576, 360}, "PiP opened at (10.0, 30.0, 576.0, 360.0), soft true, target (10.0, 30.0)"},  // 207360
        {{577, 360}, "ignored: closing ((10.0, 30.0, 577.0, 360.0))"},
        {{1200, 700}, "ignored: closing ((10.0, 30.0, 1200.0, 700.0))"},  // before the width check
        {{240, 135}, "PiP opened at (10.0, 30.0, 240.0, 135.0), soft true, target (10.0, 30.0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const int pip = open(Rect(500, 500, 480, 270));
        watcher->windowCreated(element(pip));
        desktop.agent.close(pip);
        desktop.clock.advance(0.1);  // its glide ends: the windows are free

        const int window = open(Rect({10, 30}, c.size));
        watcher->windowCreated(element(window));
        const auto decisions = linesStartingWith("PiP opened at ");
        const auto ignored = linesStartingWith("ignored: ");
        const bool accepted = std::string(c.line).starts_with("PiP opened");
        ASSERT_FALSE((accepted ? decisions : ignored).empty());
        EXPECT_EQ((accepted ? decisions : ignored).back(), c.line);
        desktop.agent.close(window);
        desktop.clock.advance(2);
    }
}

TEST_F(OpenWatcherTest, WithoutSoftOpeningOnlyARememberedPositionIsUsed) {
    desktop.preferences.standard().setObject("softOpening", false);
    const int window = open(Rect(1100, 645, 320, 180));
    watcher->windowCreated(element(window));
    // The window keeps the system's own opening: nothing logged, nothing moved.
    EXPECT_TRUE(logLines().empty());
    EXPECT_FALSE(gliding());

    desktop.preferences.standard().setObject("lastCenter", PlistArray{1400.0, 40.0});
    watcher->windowCreated(element(window));
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logLines()[0], "PiP opened at (1100.0, 645.0, 320.0, 180.0), soft false, target (1120.0, 25.0)");
}

TEST_F(OpenWatcherTest, UnreadableWindowsAreIgnoredSilently) {
    const int window = open(Rect(100, 100, 480, 270));
    desktop.agent.window(window)->sizeFault = sim::AttributeFault::fails;
    watcher->windowCreated(element(window));
    desktop.agent.close(window);
    watcher->windowCreated(element(window));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(OpenWatcherTest, AttachWatchesTheAgentOnceAndActsOnItsNotifications) {
    const int existing = open(Rect(100, 100, 480, 270));
    desktop.clock.advance(1);
    watcher->attach(false);
    watcher->attach(true);
    EXPECT_EQ(windows.observedPID(), 412);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0], "watching PIPAgent (pid 412) for new PiP windows");
    EXPECT_EQ(frameOf(existing), Rect(100, 100, 480, 270));

    open(Rect(700, 400, 320, 180));
    desktop.clock.runDue();
    EXPECT_EQ(openedLines(), 1u);
}

TEST_F(OpenWatcherTest, AttachPlacesTheAgentsWindowsWhenAsked) {
    open(Rect(100, 100, 320, 180));
    watcher->attach(true);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "PiP opened at (100.0, 100.0, 320.0, 180.0), soft true, target (100.0, 100.0)");
    EXPECT_EQ(lines[2], "watching PIPAgent (pid 412) for new PiP windows");
}

TEST_F(OpenWatcherTest, RetriedAttachPlacesExistingWindowsOnlyOnce) {
    open(Rect(100, 100, 320, 180));
    desktop.accessibility.observerCreationFails = true;
    watcher->attach(true);
    watcher->attach(true);
    desktop.accessibility.observerCreationFails = false;
    watcher->attach(true);
    size_t placed = 0;
    for (const auto& line : logLines()) placed += line.rfind("PiP opened at ", 0) == 0;
    EXPECT_EQ(placed, 1u);
    EXPECT_EQ(logLines().back(), "watching PIPAgent (pid 412) for new PiP windows");
}

TEST_F(OpenWatcherTest, RetriedAttachPlacesWindowsOpenedSinceTheLastAttempt) {
    open(Rect(100, 100, 320, 180));
    desktop.accessibility.observerCreationFails = true;
    watcher->attach(true);
    desktop.clock.advance(2.0);
    open(Rect(700, 400, 320, 180));
    watcher->attach(true);
    desktop.accessibility.observerCreationFails = false;
    watcher->attach(true);
    EXPECT_EQ(
        linesStartingWith("PiP opened at "),
        (std::vector<std::string>{"PiP opened at (100.0, 100.0, 320.0, 180.0), soft true, target (100.0, 100.0)",
                                  "PiP opened at (700.0, 400.0, 320.0, 180.0), soft true, target (700.0, 400.0)"}));
}

TEST_F(OpenWatcherTest, AttachFailuresAreSilent) {
    desktop.agent.windowsUnreadable = true;
    desktop.accessibility.observerCreationFails = true;
    watcher->attach(true);
    EXPECT_EQ(windows.observedPID(), 0);
    EXPECT_TRUE(logLines().empty());

    // An unreadable window list does not keep the observer away.
    desktop.accessibility.observerCreationFails = false;
    watcher->attach(true);
    EXPECT_EQ(windows.observedPID(), 412);

    desktop.quitAgent();
    watcher->attach(true);
    EXPECT_EQ(windows.observedPID(), 412);
    EXPECT_EQ(logLines().size(), 1u);
}

}  // namespace
