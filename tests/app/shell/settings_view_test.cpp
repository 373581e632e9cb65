#include "app/shell/settings_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/version.hpp"
#include "tests/app/shell/desktop_fixture.hpp"

using namespace floatmere;
using floatmere::shelltest::DesktopTest;
using Kind = ViewNode::Kind;

namespace {

// The six switches in their order: the title each is found by, the option
// it binds, and where that option is kept (a preference of the same name, or
// the login item).
const struct Switch {
    const char* title;
    const char* option;
    Option value;
    bool loginItem;
} kSwitches[] = {
    {"Free dragging", "freeDragging", Option::freeDragging, false},
    {"Open PiP where I left it", "rememberPosition", Option::rememberPosition, false},
    {"Open PiP at the size I left it", "rememberSize", Option::rememberSize, false},
    {"Soft opening animation", "softOpening", Option::softOpening, false},
    {"Show icon in menu bar", "showMenuBarIcon", Option::showMenuBarIcon, false},
    {"Open at login", "openAtLogin", Option::openAtLogin, true},
};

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

    static bool hasButton(const ViewNode& n, const std::string& title) {
        return find(n, [&](const ViewNode& v) { return v.kind == Kind::button && v.text == title; });
    }

    // Each section of the top-level column, told by what it holds.
    static std::vector<std::string> sections(const ViewNode& top) {
        std::vector<std::string> out;
        for (const auto& section : top.children) {
            if (find(section, [](const ViewNode& v) { return v.kind == Kind::toggle; }))
                out.push_back("options card");
            else if (hasButton(section, "Open Settings\u2026"))
                out.push_back("permission banner");
            else if (hasButton(section, "Safari Settings\u2026"))
                out.push_back("extension card");
            else if (hasButton(section, "Quit Safari Floatmere"))
                out.push_back("footer");
            else if (find(section,
                          [](const ViewNode& v) { return v.kind == Kind::text && v.text == "Safari Floatmere"; }))
                out.push_back("header");
            else
                out.push_back("?");
        }
        return out;
    }

    // The buttons by title and the switches by option, in reading order.
    static std::vector<std::string> controls(const ViewNode& n) {
        std::vector<std::string> out;
        if (n.kind == Kind::button) out.push_back(n.text);
        if (n.kind == Kind::toggle) out.push_back(n.option);
        for (const auto& c : n.children)
            for (auto& t : controls(c)) out.push_back(std::move(t));
        return out;
    }

    // The switch whose label starts with the title.
    static const ViewNode& titled(const ViewNode& root, const std::string& title) {
        const ViewNode* n = find(root, [&](const ViewNode& v) {
            return v.kind == Kind::toggle && !texts(v).empty() && texts(v).front() == title;
        });
        EXPECT_NE(n, nullptr) << title;
        return *n;
    }

    Log log{platform.clock, platform.environment};
    std::shared_ptr<Settings> settings = Settings::make(platform, log);
    std::shared_ptr<SettingsView> view = std::make_shared<SettingsView>(
        settings, std::optional<std::string>("AppIcon"),
        SettingsView::Services{platform.workspace, platform.safariExtensions, platform.application, log,
                               [this] { ++forgetQuestions; }, [this] { ++visitsToAccessibility; }});
    Subscription subscription;
    int forgetQuestions = 0;
    int visitsToAccessibility = 0;
    int notices = 0;
    int changes = 0;
};

TEST_F(SettingsViewTest, SectionsAndControlsKeepTheirOrder) {
    settings->setAccessibilityOK(false);
    const ViewNode top = draw();
    EXPECT_EQ(sections(top),
              (std::vector<std::string>{"header", "permission banner", "extension card", "options card", "footer"}));
    EXPECT_EQ(controls(top), (std::vector<std::string>{"Open Settings\u2026", "Safari Settings\u2026", "freeDragging",
                                                       "rememberPosition", "rememberSize", "softOpening",
                                                       "showMenuBarIcon", "openAtLogin", "Show Log",
                                                       "Forget Places and Sizes\u2026", "Quit Safari Floatmere"}));
}

TEST_F(SettingsViewTest, BannerIsPresentExactlyWhileThePermissionIsMissing) {
    for (const bool trusted : {false, true, false}) {
        settings->setAccessibilityOK(trusted);
        auto shown = sections(draw());
        EXPECT_EQ(std::erase(shown, "permission banner"), trusted ? 0u : 1u) << "trusted " << trusted;
        // No other section comes or goes with it.
        EXPECT_EQ(shown, (std::vector<std::string>{"header", "extension card", "options card", "footer"}))
            << "trusted " << trusted;
    }
}

TEST_F(SettingsViewTest, OnlyTheSwitchLabelsAndTheVersionAreShownVerbatim) {
    // Every other text and every button title is a localisation key.
    settings->setAccessibilityOK(false);
    const std::string version = std::string("Version ") + Version::number();
    std::size_t verbatim = 0;
    std::function<void(const ViewNode&, bool)> walk = [&](const ViewNode& n, bool inSwitch) {
        inSwitch = inSwitch || n.kind == Kind::toggle;
        if (n.kind == Kind::text || n.kind == Kind::button) {
            EXPECT_EQ(n.localized, !inSwitch && n.text != version) << n.text;
            if (!n.localized && inSwitch) ++verbatim;
        }
        for (const auto& c : n.children) walk(c, inSwitch);
    };
    walk(draw(), false);
    // A title and a subtitle for each switch.
    EXPECT_EQ(verbatim, 2 * std::size(kSwitches));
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
    const auto shown = sections(top);
    const auto at = std::find(shown.begin(), shown.end(), "options card") - shown.begin();
    const ViewNode& card = top.children.at(at);
    ASSERT_EQ(card.children.size(), 2 * std::size(kSwitches) - 1);
    for (std::size_t i = 0; i < card.children.size(); ++i) {
        if (i % 2) {
            EXPECT_EQ(card.children[i].kind, Kind::divider) << i;
        } else {
            EXPECT_EQ(card.children[i].kind, Kind::toggle) << i;
            EXPECT_EQ(card.children[i].option, kSwitches[i / 2].option) << i;
        }
    }
}

TEST_F(SettingsViewTest, RowFourSubtitleFollowsTheIcon) {
    settings->set(Option::showMenuBarIcon, false);
    const auto hidden = texts(toggle(draw(), "showMenuBarIcon"));
    EXPECT_EQ(hidden.at(1), "Hidden. Open Safari Floatmere again from Applications to get back here.");
    toggle(draw(), "showMenuBarIcon").onToggle(true);
    EXPECT_EQ(texts(toggle(draw(), "showMenuBarIcon")).at(1), "Quick access from the menu bar.");
}

TEST_F(SettingsViewTest, EachSwitchWritesExactlyItsOptionOnce) {
    for (const Switch& s : kSwitches) {
        // Flipped and flipped back: each way writes.
        for (const char* way : {"flipped", "flipped back"}) {
            SCOPED_TRACE(std::string(s.title) + ", " + way);
            const ViewNode top = draw();
            const ViewNode& t = titled(top, s.title);
            EXPECT_EQ(t.option, s.option);
            const bool was = t.isOn;
            EXPECT_EQ(settings->value(s.value), was);
            const int writesBefore = prefs().writes();
            const int registrations = desktop.loginItem.registrations;
            const int unregistrations = desktop.loginItem.unregistrations;
            notices = changes = 0;

            t.onToggle(!was);

            EXPECT_EQ(settings->value(s.value), !was);
            EXPECT_EQ(notices, 1);
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(titled(draw(), s.title).isOn, !was);
            if (s.loginItem) {
                EXPECT_EQ(prefs().writes(), writesBefore);
                EXPECT_EQ(desktop.loginItem.registrations - registrations, was ? 0 : 1);
                EXPECT_EQ(desktop.loginItem.unregistrations - unregistrations, was ? 1 : 0);
            } else {
                EXPECT_EQ(prefs().writes() - writesBefore, 1);
                EXPECT_EQ(stored(s.option), PlistValue(!was));
                EXPECT_EQ(desktop.loginItem.registrations, registrations);
                EXPECT_EQ(desktop.loginItem.unregistrations, unregistrations);
            }
            // No other switch moved.
            for (const Switch& other : kSwitches) {
                if (&other == &s) continue;
                EXPECT_EQ(titled(draw(), other.title).isOn, titled(top, other.title).isOn) << other.title;
            }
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
    EXPECT_EQ(desktop.safariExtensions.lastIdentifier, "com.quenwick.Floatmere.Safari.Extension");
    desktop.clock.advance(1);
    EXPECT_FALSE(settings->extensionEnabled());

    // Only asks: what is forgotten depends on the answer.
    button(top, "Forget Places and Sizes\u2026").onPress();
    EXPECT_EQ(forgetQuestions, 1);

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
                       {platform.workspace, platform.safariExtensions, platform.application, log, [] {}, [] {}});
    const ViewNode header = plain.body().children.at(0);
    const ViewNode withIcon = draw().children.at(0);
    EXPECT_EQ(find(header, [](const ViewNode& v) { return v.kind == Kind::image; }), nullptr);
    EXPECT_FALSE(texts(header).empty());
    EXPECT_EQ(texts(header), texts(withIcon));
    // The version users quote in a bug report.
    EXPECT_EQ(texts(header).back(), std::string("Version ") + Version::number());
    // With an icon, the icon leads.
    ASSERT_FALSE(withIcon.children.empty());
    EXPECT_EQ(withIcon.children[0].kind, Kind::image);
    EXPECT_EQ(withIcon.children[0].text, "AppIcon");
}

TEST_F(SettingsViewTest, RedrawNoticeIsTheModelsChangeNotice) {
    int redraws = 0;
    auto watch = view->observeInvalidation([&] { ++redraws; });
    settings->setExtensionEnabled(true);
    settings->set(Option::rememberPosition, false);
    EXPECT_EQ(redraws, 2);
    watch.reset();
    settings->set(Option::rememberPosition, true);
    EXPECT_EQ(redraws, 2);
}

}  // namespace

TEST_F(SettingsViewTest, ALoginItemAwaitingApprovalShowsTheWayToApproveIt) {
    EXPECT_FALSE(hasButton(draw(), "Login Items\u2026"));
    desktop.loginItem.setStatus(LoginItemStatus::requiresApproval);
    settings->refreshLoginItem();
    const ViewNode top = draw();
    EXPECT_FALSE(toggle(top, "openAtLogin").isOn);
    const auto shown = texts(top);
    const auto at = std::find(shown.begin(), shown.end(), "Waiting for your approval in Login Items.");
    ASSERT_NE(at, shown.end());
    // Right below the switch it concerns.
    EXPECT_EQ(*(at - 1), "Start Safari Floatmere automatically when you log in.");
    button(top, "Login Items\u2026").onPress();
    EXPECT_EQ(desktop.workspace.opened(),
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"}));
    EXPECT_EQ(desktop.loginItem.registrations, 0);
}

TEST_F(SettingsViewTest, TheBannerSaysWhenThePermissionDoesNotTakeAndWhatToDo) {
    const std::string allow = "Allow Accessibility so Safari Floatmere can move the PiP window.";
    const std::string noTap = "Accessibility is allowed, but macOS does not let Safari Floatmere watch the mouse.";
    const std::string stillNot =
        "Still not allowed? Remove Safari Floatmere from the list with \u201c\u2013\u201d and add it again with "
        "\u201c+\u201d, or quit and reopen it.";
    const std::string remedy =
        "Remove Safari Floatmere from the list with \u201c\u2013\u201d and add it again with \u201c+\u201d, or quit "
        "and reopen it.";
    const struct {
        bool accessibilityOK;
        PermissionTrouble trouble;
        std::vector<std::string> banner;  // empty: no banner
    } cases[] = {
        {false, PermissionTrouble::none, {allow, "Open Settings\u2026"}},
        {false, PermissionTrouble::notTaken, {allow, stillNot, "Open Settings\u2026"}},
        {true, PermissionTrouble::noEventTap, {noTap, remedy, "Open Settings\u2026"}},
        {true, PermissionTrouble::none, {}},
        // Granted since: nothing to say any more.
        {true, PermissionTrouble::notTaken, {}},
        // Withdrawn since the tap failed: asked for again, plainly.
        {false, PermissionTrouble::noEventTap, {allow, "Open Settings\u2026"}},
    };
    for (const auto& c : cases) {
        settings->setAccessibilityOK(c.accessibilityOK);
        settings->setPermissionTrouble(c.trouble);
        const ViewNode top = draw();
        auto shown = sections(top);
        const bool hasBanner = std::find(shown.begin(), shown.end(), "permission banner") != shown.end();
        ASSERT_EQ(hasBanner, !c.banner.empty()) << static_cast<int>(c.trouble) << " " << c.accessibilityOK;
        if (hasBanner) {
            EXPECT_EQ(texts(top.children.at(1)), c.banner) << static_cast<int>(c.trouble);
        }
    }
    // The press that sends the user there is told, so that whether it took
    // can be seen later.
    button(draw(), "Open Settings\u2026").onPress();
    EXPECT_EQ(visitsToAccessibility, 1);
}
