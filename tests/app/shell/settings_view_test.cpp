#include "app/shell/settings_view.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/app/shell/desktop_fixture.hpp"

using namespace floatmere;
using floatmere::shelltest::DesktopTest;
using Kind = ViewNode::Kind;

namespace {

const char* const kOptions[] = {"freeDragging", "rememberPosition", "softOpening", "showMenuBarIcon", "openAtLogin"};

class SettingsViewTest : public DesktopTest {
protected:
    SettingsViewTest() {
        subscription = settings->observeWillChange([this] { ++notices; });
        settings->onChange = [this] { ++changes; };
    }

    ViewNode draw() { return view->body(); }

    static std::vector<std::string> texts(const ViewNode& n) {
        std::vector<std::string> out;
        if (n.kind == Kind::text || n.kind == Kind::button) out.push_back(n.text);
        for (const auto& c : n.children)
            for (auto& t : texts(c)) out.push_back(std::move(t));
        return out;
    }

    // Each section of the top-level column, named by its first text.
    static std::vector<std::string> sections(const ViewNode& top) {
        std::vector<std::string> out;
        for (const auto& section : top.children) out.push_back(texts(section).at(0));
        return out;
    }

    template <class Match>
    static const ViewNode* find(const ViewNode& n, const Match& match) {
        if (match(n)) return &n;
        for (const auto& c : n.children)
            if (const ViewNode* f = find(c, match)) return f;
        return nullptr;
    }
    static const ViewNode& toggle(const ViewNode& root, const std::string& option) {
        const ViewNode* n = find(root, [&](const ViewNode& v) { return v.kind == Kind::toggle && v.option == option; });
        EXPECT_NE(n, nullptr) << option;
        return *n;
    }
    static const ViewNode& button(const ViewNode& root, const std::string& title) {
        const ViewNode* n = find(root, [&](const ViewNode& v) { return v.kind == Kind::button && v.text == title; });
        EXPECT_NE(n, nullptr) << title;
        return *n;
    }

    std::shared_ptr<Settings> settings = Settings::make(platform);
    Log log{platform.clock, platform.environment};
    std::shared_ptr<SettingsView> view = std::make_shared<SettingsView>(
        settings, std::optional<std::string>("AppIcon"),
        SettingsView::Services{platform.workspace, platform.safariExtensions, platform.application, log});
    Subscription subscription;
    int notices = 0;
    int changes = 0;
};

TEST_F(SettingsViewTest, ShowsEveryTextInReadingOrder) {
    settings->setAccessibilityOK(false);
    EXPECT_EQ(texts(draw()), (std::vector<std::string>{
                                 "Safari Floatmere",
                                 "Automatic Picture in Picture, placed anywhere.",
                                 "Allow Accessibility so Safari Floatmere can move the PiP window.",
                                 "Open Settings\u2026",
                                 "Turn on the Safari extension",
                                 "Floatmere on tab switch, the PiP button and \u2325P live in the extension.",
                                 "Safari Settings\u2026",
                                 "Free dragging",
                                 "Drag the PiP window anywhere \u2014 no more snapping to corners.",
                                 "Open PiP where I left it",
                                 "New PiP windows appear at your last position.",
                                 "Soft opening animation",
                                 "The video eases gently into its PiP window. Off: macOS's standard animation.",
                                 "Show icon in menu bar",
                                 "Quick access from the menu bar.",
                                 "Open at login",
                                 "Start Safari Floatmere automatically when you log in.",
                                 "Show Log",
                                 "Quit Safari Floatmere",
                             }));
}

TEST_F(SettingsViewTest, OnlyTheOptionRowsAreShownVerbatim) {
    std::vector<std::string> verbatim;
    std::function<void(const ViewNode&)> walk = [&](const ViewNode& n) {
        if ((n.kind == Kind::text || n.kind == Kind::button) && !n.localized) verbatim.push_back(n.text);
        for (const auto& c : n.children) walk(c);
    };
    settings->setAccessibilityOK(false);
    walk(draw());
    EXPECT_EQ(verbatim.size(), 10u);
    EXPECT_EQ(verbatim.front(), "Free dragging");
    EXPECT_EQ(verbatim.back(), "Start Safari Floatmere automatically when you log in.");
}

TEST_F(SettingsViewTest, BannerIsPresentExactlyWhileThePermissionIsMissing) {
    settings->setAccessibilityOK(false);
    const ViewNode without = draw();
    EXPECT_EQ(sections(without),
              (std::vector<std::string>{"Safari Floatmere",
                                        "Allow Accessibility so Safari Floatmere can move the PiP window.",
                                        "Turn on the Safari extension", "Free dragging", "Show Log"}));
    const ViewNode& banner = without.children[1];
    EXPECT_EQ(banner.children.at(0).text, "exclamationmark.triangle.fill");
    EXPECT_EQ(banner.children.at(0).color, ColorName::systemOrange);
    ASSERT_TRUE(banner.background);
    EXPECT_EQ(banner.background->fill, ColorName::systemOrange);
    EXPECT_DOUBLE_EQ(banner.background->fillOpacity, 0.12);
    EXPECT_FALSE(banner.background->borderColor);

    settings->setAccessibilityOK(true);
    const ViewNode with = draw();
    EXPECT_EQ(sections(with), (std::vector<std::string>{"Safari Floatmere", "Turn on the Safari extension",
                                                        "Free dragging", "Show Log"}));
    EXPECT_EQ(with.spacing, 16);
    EXPECT_EQ(with.fixedWidth, 480);
    EXPECT_EQ(with.padding, 20);
}

TEST_F(SettingsViewTest, ExtensionCardFollowsTheExtensionState) {
    const struct {
        bool enabled;
        const char* symbol;
        ColorName color;
        const char* title;
    } cases[] = {
        {false, "safari", ColorName::accent, "Turn on the Safari extension"},
        {true, "checkmark.circle.fill", ColorName::systemGreen, "Safari extension is on"},
    };
    for (const auto& c : cases) {
        settings->setAccessibilityOK(true);
        settings->setExtensionEnabled(c.enabled);
        const ViewNode top = draw();
        const ViewNode& card = top.children.at(1);
        ASSERT_EQ(card.children.size(), 3u);
        EXPECT_EQ(card.children[0].kind, Kind::symbol);
        EXPECT_EQ(card.children[0].text, c.symbol);
        EXPECT_EQ(card.children[0].color, c.color);
        EXPECT_EQ(card.children[0].style, TextStyle::title2);
        EXPECT_EQ(texts(card.children[1]).at(0), c.title);
        EXPECT_EQ(card.children[2].text, "Safari Settings\u2026");
    }
}

TEST_F(SettingsViewTest, OptionsCardAlternatesRowsAndDividers) {
    const ViewNode top = draw();
    const ViewNode& card = top.children.at(top.children.size() - 2);
    ASSERT_EQ(card.children.size(), 9u);
    for (std::size_t i = 0; i < card.children.size(); ++i) {
        if (i % 2) {
            EXPECT_EQ(card.children[i].kind, Kind::divider) << i;
        } else {
            EXPECT_EQ(card.children[i].kind, Kind::toggle) << i;
            EXPECT_EQ(card.children[i].option, kOptions[i / 2]) << i;
        }
    }
}

TEST_F(SettingsViewTest, RowFourSubtitleFollowsTheIcon) {
    settings->setShowMenuBarIcon(false);
    const auto hidden = texts(toggle(draw(), "showMenuBarIcon"));
    EXPECT_EQ(hidden.at(1), "Hidden. Open Safari Floatmere again from Applications to get back here.");
    toggle(draw(), "showMenuBarIcon").onToggle(true);
    EXPECT_EQ(texts(toggle(draw(), "showMenuBarIcon")).at(1), "Quick access from the menu bar.");
}

TEST_F(SettingsViewTest, EachSwitchWritesExactlyItsOptionOnce) {
    for (const char* option : kOptions) {
        const ViewNode top = draw();
        const ViewNode& t = toggle(top, option);
        const bool was = t.isOn;
        const int writesBefore = prefs().writes();
        const auto loginCalls = desktop.loginItem.registrations + desktop.loginItem.unregistrations;
        notices = changes = 0;

        t.onToggle(!was);

        EXPECT_EQ(notices, 1) << option;
        EXPECT_EQ(changes, 1) << option;
        EXPECT_EQ(toggle(draw(), option).isOn, !was) << option;
        const bool viaLoginItem = std::string(option) == "openAtLogin";
        EXPECT_EQ(prefs().writes() - writesBefore, viaLoginItem ? 0 : 1) << option;
        EXPECT_EQ(desktop.loginItem.registrations + desktop.loginItem.unregistrations - loginCalls,
                  viaLoginItem ? 1 : 0)
            << option;
        if (!viaLoginItem) {
            EXPECT_EQ(stored(option), PlistValue(!was)) << option;
        }
        // Nothing else was touched.
        for (const char* other : kOptions) {
            if (std::string(other) == option) continue;
            EXPECT_EQ(toggle(draw(), other).isOn, toggle(top, other).isOn) << option << " " << other;
        }
    }
}

TEST_F(SettingsViewTest, DrawingWritesNothing) {
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(prefs().writes(), 0);
    EXPECT_EQ(desktop.safariExtensions.queries, 0);
}

TEST_F(SettingsViewTest, ButtonsActWithoutChangingTheSettings) {
    settings->setAccessibilityOK(false);
    notices = 0;
    const ViewNode top = draw();

    button(top, "Open Settings\u2026").onPress();
    button(top, "Show Log").onPress();
    EXPECT_EQ(desktop.workspace.opened(),
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
                                        home + "/Library/Logs/Floatmere.log"}));

    desktop.safariExtensions.answer = sim::SimSafariExtensions::Answer::on;
    button(top, "Safari Settings\u2026").onPress();
    EXPECT_EQ(desktop.safariExtensions.preferenceRequests, 1);
    EXPECT_EQ(desktop.safariExtensions.lastIdentifier, "com.quenwick.Floatmere.Extension");
    desktop.clock.advance(1);
    EXPECT_FALSE(settings->extensionEnabled());

    button(top, "Quit Safari Floatmere").onPress();
    EXPECT_EQ(desktop.application.terminationRequests(), 1);

    EXPECT_EQ(notices, 0);
    EXPECT_EQ(prefs().writes(), 0);
}

TEST_F(SettingsViewTest, FailedOpeningChangesNothing) {
    desktop.workspace.openFails = true;
    settings->setAccessibilityOK(false);
    notices = 0;
    const ViewNode top = draw();
    button(top, "Show Log").onPress();
    button(top, "Open Settings\u2026").onPress();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(texts(draw()), texts(top));
}

TEST_F(SettingsViewTest, HeaderWithoutAnIconShowsItsTextsAlone) {
    SettingsView plain(settings, std::nullopt,
                       {platform.workspace, platform.safariExtensions, platform.application, log});
    const ViewNode header = plain.body().children.at(0);
    EXPECT_EQ(header.children.size(), 1u);
    EXPECT_EQ(texts(header),
              (std::vector<std::string>{"Safari Floatmere", "Automatic Picture in Picture, placed anywhere."}));
    const ViewNode withIcon = draw().children.at(0);
    ASSERT_EQ(withIcon.children.size(), 2u);
    EXPECT_EQ(withIcon.children[0].kind, Kind::image);
    EXPECT_EQ(withIcon.children[0].imageSize, 48);
}

TEST_F(SettingsViewTest, RedrawNoticeIsTheModelsChangeNotice) {
    int redraws = 0;
    auto watch = view->observeInvalidation([&] { ++redraws; });
    settings->setExtensionEnabled(true);
    settings->setRememberPosition(false);
    EXPECT_EQ(redraws, 2);
    watch.reset();
    settings->setRememberPosition(true);
    EXPECT_EQ(redraws, 2);
}

}  // namespace
