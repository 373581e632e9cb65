#include "app/settings/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/shell/desktop_fixture.hpp"

using namespace floatmere;
using floatmere::shelltest::DesktopTest;

namespace {

// One stored option with the key it is stored under.
struct StoredOption {
    const char* key;
    Option option;
};

const StoredOption kStoredOptions[] = {
    {"freeDragging", Option::freeDragging},       {"rememberPosition", Option::rememberPosition},
    {"rememberSize", Option::rememberSize},       {"softOpening", Option::softOpening},
    {"showMenuBarIcon", Option::showMenuBarIcon},
};

class SettingsTest : public DesktopTest {
protected:
    // A model that counts its notices and callbacks.
    std::shared_ptr<Settings> make() {
        auto s = Settings::make(platform, log);
        s->onChange = [this, raw = s.get()] {
            ++changes;
            seenInOnChange.push_back(raw->value(Option::freeDragging));
        };
        subscription = s->observeWillChange([this] { ++notices; });
        return s;
    }
    void answerQueries() { desktop.clock.advance(0.1); }
    // The log's messages, each line without its time.
    std::string logMessages() {
        std::ifstream in(home + "/Library/Logs/Floatmere.log");
        std::string text, line;
        while (std::getline(in, line)) text += line.substr(line.find(' ') + 1) + "\n";
        return text;
    }

    int changes = 0;
    int notices = 0;
    std::vector<bool> seenInOnChange;
    Subscription subscription;
};

TEST_F(SettingsTest, EmptyDomainReadsDefaults) {
    desktop.accessibility.trusted = true;
    const auto s = make();
    for (const auto& o : kStoredOptions) EXPECT_TRUE(s->value(o.option)) << o.key;
    EXPECT_FALSE(s->value(Option::openAtLogin));
    EXPECT_TRUE(s->accessibilityOK());
    EXPECT_FALSE(s->extensionEnabled());
    EXPECT_EQ(prefs().writes(), 0);
}

TEST_F(SettingsTest, StoredValuesOfEveryKindReadAsTheRulesSay) {
    const struct {
        PlistValue value;
        bool reads;
    } cases[] = {
        {PlistValue(false), false}, {PlistValue(true), true}, {PlistValue("false"), true}, {PlistValue("NO"), true},
        {PlistValue(0), true},      {PlistValue(0.0), true},  {PlistArray{false}, true},   {PlistDictionary{}, true},
    };
    for (const auto& c : cases) {
        for (const auto& o : kStoredOptions) prefs().setObject(o.key, c.value);
        const auto s = Settings::make(platform, log);
        for (const auto& o : kStoredOptions) EXPECT_EQ(s->value(o.option), c.reads) << o.key;
    }
}

TEST_F(SettingsTest, OpenAtLoginIsTrueOnlyForAnEnabledLoginItem) {
    const struct {
        LoginItemStatus status;
        bool reads;
    } cases[] = {
        {LoginItemStatus::enabled, true},
        {LoginItemStatus::notRegistered, false},
        {LoginItemStatus::requiresApproval, false},
        {LoginItemStatus::notFound, false},
    };
    for (const auto& c : cases) {
        desktop.loginItem.setStatus(c.status);
        EXPECT_EQ(Settings::make(platform, log)->value(Option::openAtLogin), c.reads) << static_cast<int>(c.status);
    }
}

TEST_F(SettingsTest, OptionWriteAnnouncesStoresAndReportsEvenWhenUnchanged) {
    for (const auto& o : kStoredOptions) {
        const auto s = make();
        changes = notices = 0;
        std::vector<bool> seenInNotice;
        auto watch = s->observeWillChange([&] { seenInNotice.push_back(s->value(o.option)); });
        bool storedInOnChange = true;
        s->onChange = [&] {
            ++changes;
            storedInOnChange = stored(o.key) == PlistValue(s->value(o.option));
        };

        const int writesBefore = prefs().writes();
        s->set(o.option, false);
        s->set(o.option, false);

        // The notice comes before the value changes; onChange after it is stored.
        EXPECT_EQ(seenInNotice, (std::vector<bool>{true, false})) << o.key;
        EXPECT_TRUE(storedInOnChange) << o.key;
        EXPECT_EQ(changes, 2) << o.key;
        EXPECT_EQ(prefs().writes() - writesBefore, 2) << o.key;
        EXPECT_EQ(stored(o.key), PlistValue(false)) << o.key;
        EXPECT_FALSE(s->value(o.option)) << o.key;
    }
}

TEST_F(SettingsTest, StatusFlagsAreAnnouncedButNeitherStoredNorReported) {
    const auto s = make();
    s->setAccessibilityOK(true);
    s->setAccessibilityOK(true);
    s->setExtensionEnabled(true);
    EXPECT_TRUE(s->accessibilityOK());
    EXPECT_TRUE(s->extensionEnabled());
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(prefs().writes(), 0);
}

TEST_F(SettingsTest, OpenAtLoginRegistersAndUnregistersTheLoginItem) {
    const auto s = make();
    s->set(Option::openAtLogin, true);
    EXPECT_EQ(desktop.loginItem.status(), LoginItemStatus::enabled);
    s->set(Option::openAtLogin, true);
    EXPECT_EQ(desktop.loginItem.registrations, 2);
    s->set(Option::openAtLogin, false);
    EXPECT_EQ(desktop.loginItem.unregistrations, 1);
    EXPECT_EQ(desktop.loginItem.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(prefs().writes(), 0);
}

TEST_F(SettingsTest, TheSwitchShowsWhatTheLoginItemBecameAndARefusalIsLogged) {
    const struct {
        LoginItemStatus before;
        bool refuse;
        bool written;
        bool reads;
        const char* logged;  // the log's text, without the times
    } cases[] = {
        {LoginItemStatus::notRegistered, true, true, false,
         "login item could not be registered: Operation not permitted\n"},
        {LoginItemStatus::enabled, true, false, true,
         "login item could not be unregistered: Operation not permitted\n"},
        // Switched off by the user in Login Items: only they can approve it.
        {LoginItemStatus::requiresApproval, false, true, false,
         "login item could not be registered: Operation not permitted\n"
         "login item waits for approval in Login Items\n"},
        {LoginItemStatus::notRegistered, false, true, true, ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(home + "/Library/Logs/Floatmere.log");
        desktop.loginItem.setStatus(c.before);
        desktop.loginItem.refuse = c.refuse;
        const auto s = make();
        changes = 0;
        s->set(Option::openAtLogin, c.written);
        EXPECT_EQ(s->value(Option::openAtLogin), c.reads) << c.logged;
        EXPECT_EQ(s->loginItemStatus(), desktop.loginItem.status()) << c.logged;
        EXPECT_EQ(changes, 1) << c.logged;
        EXPECT_EQ(logMessages(), c.logged);
    }
}

TEST_F(SettingsTest, RefreshingTheLoginItemReadsWhatTheUserDidInSystemSettings) {
    desktop.loginItem.setStatus(LoginItemStatus::requiresApproval);
    const auto s = make();
    EXPECT_FALSE(s->value(Option::openAtLogin));
    desktop.loginItem.setStatus(LoginItemStatus::enabled);  // approved
    s->refreshLoginItem();
    EXPECT_TRUE(s->value(Option::openAtLogin));
    EXPECT_EQ(s->loginItemStatus(), LoginItemStatus::enabled);
    desktop.loginItem.setStatus(LoginItemStatus::notRegistered);  // removed
    s->refreshLoginItem();
    EXPECT_FALSE(s->value(Option::openAtLogin));
    // Announced like a status flag: nothing registered, stored or reported.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(desktop.loginItem.registrations + desktop.loginItem.unregistrations, 0);
}

TEST_F(SettingsTest, ExtensionStateArrivesLaterOnTheMainQueue) {
    const auto s = make();
    desktop.safariExtensions.answer = sim::SimSafariExtensions::Answer::on;
    s->refreshExtensionState();
    EXPECT_EQ(desktop.safariExtensions.lastIdentifier, "com.quenwick.Floatmere.Safari.Extension");
    EXPECT_FALSE(s->extensionEnabled());
    answerQueries();
    EXPECT_TRUE(s->extensionEnabled());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(SettingsTest, AnAnswerWithoutStateTurnsTheFlagOff) {
    const auto s = make();
    s->setExtensionEnabled(true);
    desktop.safariExtensions.answer = sim::SimSafariExtensions::Answer::unknown;
    s->refreshExtensionState();
    answerQueries();
    EXPECT_FALSE(s->extensionEnabled());
}

TEST_F(SettingsTest, TheLastAnswerToArriveWins) {
    using Answer = sim::SimSafariExtensions::Answer;
    for (const auto& [first, second] : {std::pair{Answer::on, Answer::off}, std::pair{Answer::off, Answer::on}}) {
        const auto s = make();
        desktop.safariExtensions.answer = first;
        s->refreshExtensionState();
        desktop.clock.advance(0.05);
        desktop.safariExtensions.answer = second;
        s->refreshExtensionState();
        desktop.clock.advance(0.07);
        EXPECT_EQ(s->extensionEnabled(), first == Answer::on);
        desktop.clock.advance(0.05);
        EXPECT_EQ(s->extensionEnabled(), second == Answer::on);
    }
}

TEST_F(SettingsTest, APendingQueryKeepsTheModelUntilItsAnswerIsApplied) {
    auto s = Settings::make(platform, log);
    const std::weak_ptr<Settings> weak = s;
    desktop.safariExtensions.answer = sim::SimSafariExtensions::Answer::on;
    s->refreshExtensionState();
    s.reset();
    EXPECT_FALSE(weak.expired());
    answerQueries();
    EXPECT_TRUE(weak.expired());
}

TEST_F(SettingsTest, ACancelledObserverHearsNothing) {
    const auto s = make();
    subscription.reset();
    s->set(Option::freeDragging, false);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seenInOnChange, std::vector<bool>{false});
}

TEST_F(SettingsTest, AModelMadeLaterReadsWhatAnEarlierOneStored) {
    const auto first = Settings::make(platform, log);
    first->set(Option::softOpening, false);

    const auto second = Settings::make(platform, log);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->value(Option::softOpening));
}

}  // namespace
