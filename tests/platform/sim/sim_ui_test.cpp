// The simulated desktop's windows, status bar and main loop, as the settings
// window and the scenario runner use them.
#include <gtest/gtest.h>

#include <vector>

#include "app/shell/settings_view.hpp"
#include "platform/sim/sim_view_layout.hpp"
#include "tests/app/shell/desktop_fixture.hpp"

using namespace floatmere;
using floatmere::shelltest::DesktopTest;
using sim::LaidOutNode;

namespace {

class SettingsWindowTest : public DesktopTest {
protected:
    void open() {
        w = app.windowWithContent(view);
        w->center();
        w->makeKeyAndOrderFront();
    }
    sim::SimUIWindow& window() { return static_cast<sim::SimUIWindow&>(*w); }
    const LaidOutNode& section(std::size_t i) { return window().layout().children.at(i); }

    sim::SimApplication& app = desktop.application;
    Log log{platform.clock, platform.environment};
    std::shared_ptr<Settings> settings = Settings::make(platform, log);
    std::shared_ptr<SettingsView> view = std::make_shared<SettingsView>(
        settings, app.applicationIconName(),
        SettingsView::Services{platform.workspace, platform.safariExtensions, platform.application, log, [] {}, [] {}});
    std::unique_ptr<Window> w;
};

TEST_F(SettingsWindowTest, LaysOutAColumnOf480WithMarginsOf20) {
    open();
    const LaidOutNode& root = window().layout();
    EXPECT_EQ(root.frame.width(), 480);
    ASSERT_EQ(root.children.size(), 5u);  // the banner is there: no permission

    EXPECT_EQ(section(0).frame.origin, (Point{20, 20}));
    EXPECT_LT(section(0).frame.width(), 440);  // the header keeps its natural width
    EXPECT_EQ(section(0).children.at(0).frame.size, (Size{48, 48}));
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(section(i).frame.minX(), 20) << i;
        EXPECT_EQ(section(i).frame.width(), 440) << i;
        EXPECT_DOUBLE_EQ(section(i).frame.minY(), section(i - 1).frame.maxY() + 16) << i;
    }
    EXPECT_DOUBLE_EQ(root.frame.height(), section(4).frame.maxY() + 20);

    // Switches at the card's right edge, inside its padding of 14.
    const LaidOutNode& options = section(3);
    for (std::size_t i = 0; i < options.children.size(); i += 2)
        EXPECT_DOUBLE_EQ(options.children[i].control.maxX(), 20 + 440 - 14) << i;
    // The footer's buttons at the left and right edges.
    const LaidOutNode& footer = section(4);
    EXPECT_EQ(footer.children.front().frame.minX(), 20);
    EXPECT_EQ(footer.children.back().frame.maxX(), 460);

    // The window takes the view's size, centred on the main screen.
    EXPECT_EQ(window().frame().size, (Size{480, root.frame.height() + 28}));
    EXPECT_EQ(window().frame().midX(), 720);
}

TEST_F(SettingsWindowTest, LongTextsWrapInsteadOfWidening) {
    open();
    for (const auto& node : {window().view().children.at(1).children.at(1),
                             window().view().children.at(2).children.at(1).children.at(1)}) {
        EXPECT_TRUE(node.wraps);
    }
    const LaidOutNode& bannerText = section(1).children.at(1);
    EXPECT_GT(bannerText.lines.size(), 1u);
    EXPECT_LE(bannerText.frame.maxX(), 460);

    const auto lines = sim::SimViewLayout::wrap(std::string(400, 'x') + " end", TextStyle::caption, false, 200);
    EXPECT_GT(lines.size(), 10u);
    for (const auto& line : lines)
        EXPECT_LE(sim::SimViewLayout::textWidth(line, TextStyle::caption, false), 200) << line;
}

TEST_F(SettingsWindowTest, RedrawsAfterTheChangeAndKeepsTheTopEdge) {
    open();
    const Rect before = window().frame();
    const int draws = window().draws();

    settings->setAccessibilityOK(true);
    settings->setExtensionEnabled(true);
    // The redraw waits for the main queue, so it sees the values as changed.
    EXPECT_EQ(window().draws(), draws);
    desktop.clock.runDue();
    EXPECT_EQ(window().draws(), draws + 1);

    const auto texts = window().texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Open Settings\u2026"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Safari extension is on"), 1);
    EXPECT_LT(window().frame().height(), before.height());
    EXPECT_DOUBLE_EQ(window().frame().maxY(), before.maxY());
}

TEST_F(SettingsWindowTest, UserActionsNeedAVisibleWindowAndAnExistingControl) {
    w = app.windowWithContent(view);
    EXPECT_EQ(window().flipSwitch("softOpening", false), "the window \"\" is not visible");
    w->setTitle("Safari Floatmere Settings");
    w->makeKeyAndOrderFront();

    // A control that is not there: the ones that are, in reading order.
    EXPECT_EQ(window().flipSwitch("dockIcon", false),
              "no switch for dockIcon (freeDragging, rememberPosition, rememberSize, softOpening, showMenuBarIcon or "
              "openAtLogin)");
    EXPECT_EQ(window().pressButton("Help"),
              "no button \"Help\" (\"Open Settings\u2026\", \"Safari Settings\u2026\", \"Show Log\", \"Forget Places "
              "and Sizes\u2026\" or \"Quit Safari Floatmere\")");

    // Already on: the user has nothing to flip.
    EXPECT_EQ(window().flipSwitch("softOpening", true), std::nullopt);
    EXPECT_FALSE(stored("softOpening"));
    EXPECT_EQ(window().flipSwitch("softOpening", false), std::nullopt);
    EXPECT_EQ(stored("softOpening"), PlistValue(false));
    desktop.clock.runDue();
    EXPECT_FALSE(window().switches().at("softOpening"));

    EXPECT_EQ(window().pressButton("Quit Safari Floatmere"), std::nullopt);
    EXPECT_EQ(app.terminationRequests(), 1);

    EXPECT_EQ(window().close(), std::nullopt);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(window().close(), "the window \"Safari Floatmere Settings\" is not visible");
}

TEST_F(SettingsWindowTest, DescribesTheViewWithItsLayout) {
    open();
    const auto description = window().description();
    EXPECT_EQ(description["kind"], "column");
    EXPECT_EQ(description["frame"][2], 480);
    const auto& card = description["children"][3];
    EXPECT_EQ(card["background"]["border"], "separator");
    EXPECT_EQ(card["children"][0]["kind"], "switch");
    EXPECT_EQ(card["children"][0]["option"], "freeDragging");
    EXPECT_EQ(card["children"][0]["label"][0]["children"][0]["text"], "Free dragging");
    EXPECT_EQ(description["children"][0]["children"][1]["children"][0]["style"], "title2");
}

TEST_F(SettingsWindowTest, OnlyOneWindowIsKey) {
    open();
    auto other = app.windowWithContent(view);
    other->makeKeyAndOrderFront();
    EXPECT_FALSE(window().isKey());
    EXPECT_EQ(app.windows().front(), other.get());
    w->makeKeyAndOrderFront();
    EXPECT_TRUE(window().isKey());
    EXPECT_EQ(app.windows().front(), w.get());
}

// A delegate that records what the application object tells it.
class RecordingDelegate final : public ApplicationDelegate {
public:
    void applicationDidFinishLaunching() override { ++launches; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override {
        reopens.push_back(hasVisibleWindows);
        return true;
    }
    void applicationWillTerminate() override { ++terminations; }
    int launches = 0;
    int terminations = 0;
    std::vector<bool> reopens;
};

class SimApplicationTest : public DesktopTest {
protected:
    sim::SimApplication& app = desktop.application;
    RecordingDelegate delegate;
};

TEST_F(SimApplicationTest, RunTakesStepsUntilThereIsNoMoreInput) {
    app.setDelegate(&delegate);
    int steps = 0;
    std::vector<double> timesSeen;
    desktop.clock.after(0, [&] { timesSeen.push_back(desktop.clock.now()); });
    app.setEventLoop([&] {
        // What was due at launch, and after each step, has run before the next step.
        EXPECT_EQ(timesSeen.size(), static_cast<std::size_t>(steps) + 1);
        if (++steps == 3) return false;
        desktop.clock.post([&] { timesSeen.push_back(desktop.clock.now()); });
        return true;
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(delegate.launches, 1);
    EXPECT_EQ(delegate.terminations, 1);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(timesSeen.size(), 3u);
    EXPECT_FALSE(app.isRunning());
}

TEST_F(SimApplicationTest, TerminationEndsTheLoopAfterTheStep) {
    app.setDelegate(&delegate);
    int steps = 0;
    app.setEventLoop([&] {
        ++steps;
        app.setActive(true);
        app.terminate();
        return true;
    });
    app.run();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(app.terminationRequests(), 1);
    // Told once, before the process is over.
    EXPECT_EQ(delegate.terminations, 1);
    EXPECT_FALSE(app.isActive());
    EXPECT_FALSE(app.isRunning());
}

TEST_F(SimApplicationTest, ActiveStateIsObservedWithInitialAndNewValues) {
    std::vector<bool> seen;
    auto subscription = app.observeActive([&](bool active) { seen.push_back(active); });
    app.activateIgnoringOtherApps();
    app.activateIgnoringOtherApps();
    app.setActive(false);
    subscription.reset();
    app.setActive(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(app.activationRequests(), 2);
}

TEST_F(SimApplicationTest, ReopenActivatesAndTellsWhetherAWindowIsVisible) {
    EXPECT_FALSE(app.reopen());  // nobody to tell
    app.setDelegate(&delegate);
    EXPECT_TRUE(app.reopen());
    EXPECT_TRUE(app.isActive());
    EXPECT_EQ(delegate.reopens, std::vector<bool>{false});
}

TEST_F(SimApplicationTest, MenuChoicesNeedAVisibleItemWithAnEnabledEntry) {
    EXPECT_EQ(app.chooseMenuItem("Quit"), "there is no status item");
    auto item = app.statusItem(kSquareStatusItemLength);
    EXPECT_EQ(app.chooseMenuItem("Quit"), "the status item has no menu");

    struct Target final : ActionTarget {
        void performAction(const std::string& selector) override { performed.push_back(selector); }
        std::vector<std::string> performed;
    } target;
    Menu menu;
    menu.items.push_back(MenuItem{false, "Info", "", "", &target, false});
    menu.items.push_back(MenuItem::separatorItem());
    menu.items.push_back(MenuItem{false, "Do", "doIt", "", &target, false});
    menu.items.push_back(MenuItem{false, "Orphan", "doIt", "", nullptr, false});
    menu.items.push_back(MenuItem{false, "Quit", "terminate:", "q", nullptr, false});
    item->setMenu(menu);

    EXPECT_EQ(app.chooseMenuItem("Info"), "the menu item \"Info\" is disabled");
    EXPECT_EQ(app.chooseMenuItem("Orphan"), "the menu item \"Orphan\" is disabled");
    EXPECT_EQ(app.chooseMenuItem(""), "the menu has no item \"\"");
    EXPECT_EQ(app.chooseMenuItem("Do"), std::nullopt);
    EXPECT_EQ(target.performed, std::vector<std::string>{"doIt"});
    EXPECT_EQ(app.chooseMenuItem("Quit"), std::nullopt);
    EXPECT_EQ(app.terminationRequests(), 1);

    item->setVisible(false);
    EXPECT_EQ(app.chooseMenuItem("Do"), "the status item is hidden");
    item.reset();
    EXPECT_TRUE(app.statusBar().empty());
}

}  // namespace
