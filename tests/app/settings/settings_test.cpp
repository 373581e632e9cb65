#include "app/settings/settings.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/app/shell/desktop_fixture.hpp"

using namespace floatmere;
using floatmere::shelltest::DesktopTest;

namespace {

// One stored option with its accessors.
struct StoredOption {
    const char* key;
    bool (Settings::*get)() const;
    void (Settings::*set)(bool);
};

const StoredOption kStoredOptions[] = {
    {"freeDragging", &Settings::freeDragging, &Settings::setFreeDragging},
    {"rememberPosition", &Settings::rememberPosition, &Settings::setRememberPosition},
    {"rememberSize", &Settings::rememberSize, &Settings::setRememberSize},
    {"softOpening", &Settings::softOpening, &Settings::setSoftOpening},
    {"showMenuBarIcon", &Settings::showMenuBarIcon, &Settings::setShowMenuBarIcon},
};

class SettingsTest : public DesktopTest {
protected:
    // A model that counts its notices and callbacks.
    std::shared_ptr<Settings> make() {
        auto s = Settings::make(platform);
        s->onChange = [this, raw = s.get()] {
            ++changes;
            seenInOnChange.push_back(raw->freeDragging());
        };
        subscription = s->observeWillChange([this] { ++notices; });
        return s;
    }
    void answerQueries() { desktop.clock.advance(0.1); }

    int changes = 0;
    int notices = 0;
    std::vector<bool> seenInOnChange;
    Subscription subscription;
};

TEST_F(SettingsTest, EmptyDomainReadsDefaults) {
    desktop.accessibility.trusted = true;
    const auto s = make();
    for (const auto& o : kStoredOptions) EXPECT_TRUE(((*s).*o.get)()) << o.key;
    EXPECT_FALSE(s->openAtLogin());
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
        const auto s = Settings::make(platform);
        for (const auto& o : kStoredOptions) EXPECT_EQ(((*s).*o.get)(), c.reads) << o.key;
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
        EXPECT_EQ(Settings::make(platform)->openAtLogin(), c.reads) << static_cast<int>(c.status);
    }
}

TEST_F(SettingsTest, OptionWriteAnnouncesStoresAndReportsEvenWhenUnchanged) {
    for (const auto& o : kStoredOptions) {
        const auto s = make();
        changes = notices = 0;
        std::vector<bool> seenInNotice;
        auto watch = s->observeWillChange([&] { seenInNotice.push_back(((*s).*o.get)()); });
        bool storedInOnChange = true;
        s->onChange = [&] {
            ++changes;
            storedInOnChange = stored(o.key) == PlistValue(((*s).*o.get)());
        };

        const int writesBefore = prefs().writes();
        ((*s).*o.set)(false);
        ((*s).*o.set)(false);

        // The notice comes before the value changes; onChange after it is stored.
        EXPECT_EQ(seenInNotice, (std::vector<bool>{true, false})) << o.key;
        EXPECT_TRUE(storedInOnChange) << o.key;
        EXPECT_EQ(changes, 2) << o.key;
        EXPECT_EQ(prefs().writes() - writesBefore, 2) << o.key;
        EXPECT_EQ(stored(o.key), PlistValue(false)) << o.key;
        EXPECT_FALSE(((*s).*o.get)()) << o.key;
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
    s->setOpenAtLogin(true);
    EXPECT_EQ(desktop.loginItem.status(), LoginItemStatus::enabled);
    s->setOpenAtLogin(true);
    EXPECT_EQ(desktop.loginItem.registrations, 2);
    s->setOpenAtLogin(false);
    EXPECT_EQ(desktop.loginItem.unregistrations, 1);
    EXPECT_EQ(desktop.loginItem.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(prefs().writes(), 0);
}

TEST_F(SettingsTest, RefusedLoginItemKeepsTheWrittenValueUntilTheNextLaunch) {
    desktop.loginItem.refuse = true;
    const auto s = make();
    s->setOpenAtLogin(true);
    EXPECT_TRUE(s->openAtLogin());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Settings::make(platform)->openAtLogin());
}

TEST_F(SettingsTest, ExtensionStateArrivesLaterOnTheMainQueue) {
    const auto s = make();
    desktop.safariExtensions.answer = sim::SimSafariExtensions::Answer::on;
    s->refreshExtensionState();
    EXPECT_EQ(desktop.safariExtensions.lastIdentifier, "com.quenwick.Floatmere.Extension");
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
    auto s = Settings::make(platform);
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
    s->setFreeDragging(false);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seenInOnChange, std::vector<bool>{false});
}

TEST_F(SettingsTest, AModelMadeLaterReadsWhatAnEarlierOneStored) {
    const auto first = Settings::make(platform);
    first->setSoftOpening(false);

    const auto second = Settings::make(platform);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->softOpening());
}

}  // namespace
