#include "app/shell/app_delegate.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/shell/desktop_fixture.hpp"

using namespace floatmere;
using floatmere::shelltest::DesktopTest;

namespace {

constexpr const char* kWindowTitle = "Safari Floatmere Settings";

class AppDelegateTest : public DesktopTest {
protected:
    void create() {
        settings = Settings::make(platform, log);
        delegate = AppDelegate::make(platform, settings, holder, permission, log);
        app.setDelegate(delegate.get());
    }
    void launch() {
        create();
        delegate->applicationDidFinishLaunching();
        desktop.clock.runDue();
    }
    // A launch that is not the first one.
    void launchAgain() {
        prefs().setObject("didShowWelcome", true);
        launch();
    }

    sim::SimUIStatusItem& item() {
        auto* i = app.statusBarItem();
        if (!i) throw std::runtime_error("no status item");
        return *i;
    }
    const std::vector<MenuItem>& menu() { return item().menu().value().items; }
    sim::SimUIWindow* window() { return app.window(kWindowTitle); }

    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        std::ifstream in(home + "/Library/Logs/Floatmere.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    int logCount(const std::string& text) {
        int n = 0;
        for (const auto& line : logLines()) n += line.find(text) != std::string::npos;
        return n;
    }
    bool watcherStarted() { return logCount("watching PIPAgent (pid ") > 0; }

    sim::SimApplication& app = desktop.application;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, FirstLaunchWithoutPermissionShowsOneWindowAndPolls) {
    launch();

    EXPECT_EQ(stored("didShowWelcome"), PlistValue(true));
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].substr(21), "launched, Accessibility trusted: false");
    EXPECT_EQ(desktop.accessibility.prompts, 1);

    // Shown twice: at the welcome and for the missing permission.
    ASSERT_EQ(app.windows().size(), 1u);
    sim::SimUIWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isKey());
    EXPECT_EQ(w->ordersFront(), 2);
    EXPECT_EQ(w->centerings(), 1);
    EXPECT_EQ(w->styleMask(), 3u);
    EXPECT_FALSE(w->releasedWhenClosed());
    EXPECT_EQ(app.activationRequests(), 2);
    EXPECT_TRUE(app.isActive());
    EXPECT_FALSE(settings->accessibilityOK());

    EXPECT_FALSE(delegate->dragController().hasTap());
    EXPECT_FALSE(watcherStarted());

    // The poll neither starts anything nor tries the tap while the permission is missing.
    desktop.clock.advance(6.0);
    EXPECT_FALSE(delegate->dragController().hasTap());
    EXPECT_FALSE(watcherStarted());
    EXPECT_EQ(app.windows().size(), 1u);
}

TEST_F(AppDelegateTest, LaterLaunchWithPermissionStartsAtOnceWithoutWindowOrPoll) {
    desktop.accessibility.trusted = true;
    launchAgain();

    EXPECT_EQ(logLines().at(0).substr(21), "launched, Accessibility trusted: true");
    EXPECT_TRUE(app.windows().empty());
    EXPECT_EQ(app.activationRequests(), 0);
    EXPECT_TRUE(delegate->dragController().hasTap());
    EXPECT_TRUE(watcherStarted());
    // Asked with the prompt option, but the permission is there: no prompt.
    EXPECT_EQ(desktop.accessibility.prompts, 0);

    // No poll: nothing applies the settings again and the watcher starts once.
    const int menus = item().menuSets();
    desktop.clock.advance(10.0);
    EXPECT_EQ(item().menuSets(), menus);
    EXPECT_EQ(logCount("watching PIPAgent (pid "), 1);
}

TEST_F(AppDelegateTest, PermissionGrantedWhileThePollRunsStartsWithinOneInterval) {
    launchAgain();
    desktop.clock.advance(0.5);
    desktop.accessibility.trusted = true;
    EXPECT_EQ(menu().at(0).title, "Accessibility permission needed\u2026");
    EXPECT_FALSE(settings->accessibilityOK());

    desktop.clock.advance(2.0);
    EXPECT_TRUE(delegate->dragController().hasTap());
    EXPECT_TRUE(watcherStarted());
    EXPECT_TRUE(settings->accessibilityOK());
    EXPECT_EQ(menu().at(0).title, "Safari Floatmere is active");

    // The poll has stopped: nothing more happens.
    const int menus = item().menuSets();
    desktop.clock.advance(10.0);
    EXPECT_EQ(item().menuSets(), menus);
    EXPECT_EQ(logCount("watching PIPAgent (pid "), 1);
}

TEST_F(AppDelegateTest, HiddenIconStaysHiddenAndReopeningShowsTheSettings) {
    desktop.accessibility.trusted = true;
    prefs().setObject("showMenuBarIcon", false);
    launchAgain();

    EXPECT_EQ(item().length(), -2.0);
    EXPECT_FALSE(item().isVisible());
    EXPECT_EQ(app.chooseMenuItem("Settings\u2026"), "the status item is hidden");
    // The menu is built all the same.
    EXPECT_EQ(menu().size(), 7u);
    EXPECT_TRUE(app.windows().empty());

    EXPECT_TRUE(app.reopen());
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(AppDelegateTest, FreeDraggingOffAtLaunchDimsTheIconBeforeAnyTap) {
    prefs().setObject("freeDragging", false);
    launchAgain();
    EXPECT_FALSE(delegate->dragController().hasTap());
    EXPECT_FALSE(delegate->dragController().enabled());
    EXPECT_TRUE(item().appearsDisabled());
    EXPECT_FALSE(menu().at(2).on);
}

TEST_F(AppDelegateTest, WelcomeFlagIsReadAsTheStoresBooleanGetterReadsIt) {
    const struct {
        std::optional<PlistValue> stored;
        bool welcome;
    } cases[] = {
        {std::nullopt, true},        {PlistValue(false), true}, {PlistValue("NO"), true},  {PlistValue("0"), true},
        {PlistValue(0), true},       {PlistArray{true}, true},  {PlistValue(true), false}, {PlistValue("YES"), false},
        {PlistValue("true"), false}, {PlistValue("1"), false},  {PlistValue(2), false},    {PlistValue(0.5), false},
    };
    desktop.accessibility.trusted = true;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        if (c.stored)
            prefs().setObject("didShowWelcome", *c.stored);
        else
            prefs().removeObject("didShowWelcome");
        launch();
        EXPECT_EQ(window() != nullptr, c.welcome) << "case " << i;
        if (c.welcome) {
            EXPECT_EQ(stored("didShowWelcome"), PlistValue(true)) << "case " << i;
        }
        delegate.reset();
        app.setDelegate(nullptr);
    }
}

TEST_F(AppDelegateTest, StatusItemShowsThePipSymbol) {
    launchAgain();
    EXPECT_EQ(item().symbolName(), "pip");
    EXPECT_EQ(item().accessibilityDescription(), "Safari Floatmere");
    EXPECT_TRUE(item().isVisible());
    EXPECT_FALSE(item().appearsDisabled());
    EXPECT_EQ(app.statusBar().size(), 1u);
}

TEST_F(AppDelegateTest, MenuItemByItem) {
    const struct {
        bool trusted;
        const char* status;
        const char* statusAction;
    } cases[] = {
        {false, "Accessibility permission needed\u2026", "showSettings"},
        {true, "Safari Floatmere is active", ""},
    };
    for (const auto& c : cases) {
        desktop.accessibility.trusted = c.trusted;
        launchAgain();
        const auto& items = menu();
        ASSERT_EQ(items.size(), 7u);
        ASSERT_NE(items[0].target, nullptr);
        const struct {
            bool separator;
            std::string title, action, key;
            bool targeted, on, enabled;
        } expected[] = {
            {false, c.status, c.statusAction, "", true, false, c.statusAction[0] != 0},
            {true, "", "", "", false, false, false},
            {false, "Free Dragging", "toggleEnabled", "", true, true, true},
            // No PiP window is open.
            {false, "Bring PiP Here", "bringPiPHere", "", true, false, false},
            {false, "Settings\u2026", "showSettings", ",", true, false, true},
            {true, "", "", "", false, false, false},
            {false, "Quit Safari Floatmere", "terminate:", "q", false, false, true},
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& m = items[i];
            const auto& e = expected[i];
            EXPECT_EQ(m.separator, e.separator) << i;
            EXPECT_EQ(m.title, e.title) << i;
            EXPECT_EQ(m.action, e.action) << i;
            EXPECT_EQ(m.keyEquivalent, e.key) << i;
            // Every targeted item goes to the one status menu.
            EXPECT_EQ(m.target, e.targeted ? items[0].target : nullptr) << i;
            EXPECT_EQ(m.on, e.on) << i;
            EXPECT_EQ(sim::SimApplication::isEnabled(m), e.enabled) << i;
        }
        delegate.reset();
        app.setDelegate(nullptr);
    }
}

TEST_F(AppDelegateTest, StatusLineOpensTheSettingsOnlyWhileThePermissionIsMissing) {
    desktop.accessibility.trusted = true;
    launchAgain();
    EXPECT_EQ(app.chooseMenuItem("Safari Floatmere is active"),
              "the menu item \"Safari Floatmere is active\" is disabled");
    EXPECT_TRUE(app.windows().empty());

    // The line follows the permission as it stands at the next rebuild.
    desktop.accessibility.trusted = false;
    delegate->apply();
    EXPECT_EQ(app.chooseMenuItem("Accessibility permission needed\u2026"), std::nullopt);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(AppDelegateTest, ChoosingFreeDraggingTwiceRestoresEverything) {
    desktop.accessibility.trusted = true;
    launchAgain();
    const int writes = prefs().writes();

    EXPECT_EQ(app.chooseMenuItem("Free Dragging"), std::nullopt);
    EXPECT_FALSE(menu().at(2).on);
    EXPECT_TRUE(item().appearsDisabled());
    EXPECT_FALSE(delegate->dragController().enabled());
    EXPECT_EQ(stored("freeDragging"), PlistValue(false));

    EXPECT_EQ(app.chooseMenuItem("Free Dragging"), std::nullopt);
    EXPECT_TRUE(menu().at(2).on);
    EXPECT_FALSE(item().appearsDisabled());
    EXPECT_TRUE(delegate->dragController().enabled());
    EXPECT_EQ(stored("freeDragging"), PlistValue(true));
    EXPECT_EQ(prefs().writes() - writes, 2);
}

TEST_F(AppDelegateTest, SettingsItemShowsTheOneWindowAgainWhereItWasLeft) {
    desktop.accessibility.trusted = true;
    launchAgain();
    EXPECT_EQ(app.chooseMenuItem("Settings\u2026"), std::nullopt);
    sim::SimUIWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->moveTo({100, 200}), std::nullopt);
    const Rect frame = w->frame();
    EXPECT_EQ(w->close(), std::nullopt);
    EXPECT_FALSE(w->isVisible());

    const int queries = desktop.safariExtensions.queries;
    settings->setAccessibilityOK(false);
    for (int i = 0; i < 3; ++i) delegate->showSettings();
    desktop.clock.runDue();
    EXPECT_EQ(app.windows().size(), 1u);
    EXPECT_EQ(window(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->centerings(), 1);
    EXPECT_EQ(w->frame(), frame);
    // Every call refreshes both status flags.
    EXPECT_EQ(desktop.safariExtensions.queries - queries, 3);
    EXPECT_TRUE(settings->accessibilityOK());
}

TEST_F(AppDelegateTest, QuitItemTerminatesTheApplication) {
    launchAgain();
    EXPECT_EQ(app.chooseMenuItem("Quit Safari Floatmere"), std::nullopt);
    EXPECT_EQ(app.terminationRequests(), 1);
}

TEST_F(AppDelegateTest, MissingMenuItemIsReported) {
    launchAgain();
    EXPECT_EQ(app.chooseMenuItem("Preferences"), "the menu has no item \"Preferences\"");
}

TEST_F(AppDelegateTest, BecomingActiveRefreshesTheStatusFlags) {
    desktop.accessibility.trusted = true;
    launchAgain();
    // The observer's first call came during launch, with the app inactive.
    EXPECT_EQ(desktop.safariExtensions.queries, 0);

    desktop.safariExtensions.answer = sim::SimSafariExtensions::Answer::on;
    settings->setAccessibilityOK(false);
    app.setActive(true);
    EXPECT_TRUE(settings->accessibilityOK());
    EXPECT_EQ(desktop.safariExtensions.queries, 1);
    desktop.clock.advance(0.1);
    EXPECT_TRUE(settings->extensionEnabled());

    app.setActive(false);
    EXPECT_EQ(desktop.safariExtensions.queries, 1);
}

TEST_F(AppDelegateTest, SwitchesOfTheWindowReachTheFeatures) {
    desktop.accessibility.trusted = true;
    launchAgain();
    delegate->showSettings();
    desktop.clock.runDue();
    sim::SimUIWindow* w = window();
    ASSERT_NE(w, nullptr);

    EXPECT_EQ(w->flipSwitch("showMenuBarIcon", false), std::nullopt);
    EXPECT_FALSE(item().isVisible());
    EXPECT_TRUE(w->isVisible());
    desktop.clock.runDue();
    EXPECT_EQ(w->switches().at("showMenuBarIcon"), false);

    EXPECT_EQ(w->flipSwitch("freeDragging", false), std::nullopt);
    EXPECT_FALSE(delegate->dragController().enabled());
    EXPECT_TRUE(item().appearsDisabled());
}

TEST_F(AppDelegateTest, CallbacksDoNothingOnceTheDelegateIsGone) {
    launchAgain();
    delegate.reset();
    app.setDelegate(nullptr);
    // The status item and the window went with the delegate.
    EXPECT_TRUE(app.statusBar().empty());
    EXPECT_TRUE(app.windows().empty());

    settings->set(Option::freeDragging, false);
    desktop.accessibility.trusted = true;
    app.setActive(true);
    desktop.clock.advance(4.0);
    EXPECT_EQ(logLines().size(), 1u);
    // The poll found nobody to start and stopped itself.
    EXPECT_EQ(desktop.clock.pendingCount(), 0u);
}

}  // namespace
