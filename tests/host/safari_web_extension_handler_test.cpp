/*
 * Tests the handler that merges the extension's boolean settings into the stored dictionary and
 * answers with what is stored. A table covers ordinary requests: each case prepares a simulated
 * domain, sends one message and compares the reply, the number of writes and the stored value. The
 * tests after it cover what can go wrong, such as no suite, no lock, lost writes, a refused name
 * or a reply too large to deliver. There the reply has to carry an error, along with the stored
 * settings where they can be delivered.
 */
#include "host/safari_web_extension_handler.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/sim/sim_preferences.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;
namespace Handler = floatmere::SafariWebExtensionHandler;

namespace {

// Builds the one kind of message that can store something. Cases with another type, or with none,
// write out their dictionary themselves.
PlistValue setMessage(PlistValue settings) {
    return PlistDictionary{{"type", "set"}, {"settings", std::move(settings)}};
}

// One request with the state before it and the outcome expected from it.
struct Case {
    const char* name;
    // Empty means that the key is absent, which is not the same as an empty dictionary.
    std::optional<PlistValue> stored;  // under "extensionSettings" before the request
    // Empty means that the request came without a message, which is answered like a read.
    std::optional<PlistValue> message;
    // The complete settings after the request, including those the message did not mention.
    PlistDictionary reply;  // the reply's "settings"
    // Also true where the merge changes nothing: a set with an empty dictionary still writes once.
    bool writes;            // the reply's settings are written back
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A date and, below it, raw data stand for stored values that are not booleans. They appear in
// both the stored state and the expected reply, so any change on the way would show.
const PlistDate kDate{1700000000.0};
const PlistData kData{0xde, 0xad, 0xbe, 0xef};

// Only booleans are merged, and only when the type is exactly "set". With `a` false in the store,
// a set of `a` to "yes" and `b` to true leaves `a` false and adds `b`. A stored value of another
// kind stays until a boolean replaces it: from `n` 7 and `s` "text", a set of `n` to true and `s`
// to 3 gives `n` true and `s` "text".
const Case kCases[] = {
    {"read on an empty suite", std::nullopt, PlistDictionary{{"type", "get"}}, {}, false},
    {"first boolean", std::nullopt, setMessage(PlistDictionary{{"a", true}}), {{"a", true}}, true},
    {"second boolean beside the first",
     PlistDictionary{{"a", true}},
     setMessage(PlistDictionary{{"b", false}}),
     {{"a", true}, {"b", false}},
     true},
    {"boolean replaces boolean",
     PlistDictionary{{"a", true}},
     setMessage(PlistDictionary{{"a", false}}),
     {{"a", false}},
     true},
    {"string ignored beside a boolean",
     PlistDictionary{{"a", false}},
     setMessage(PlistDictionary{{"a", "yes"}, {"b", true}}),
     {{"a", false}, {"b", true}},
     true},
    {"numbers are not booleans",
     PlistDictionary{{"a", false}},
     setMessage(PlistDictionary{{"a", 1}, {"b", 0.0}, {"c", PlistArray{true}}, {"d", PlistDictionary{{"x", true}}}}),
     {{"a", false}},
     true},
    {"empty settings rewrite unchanged",
     PlistDictionary{{"a", true}},
     setMessage(PlistDictionary{}),
     {{"a", true}},
     true},
    {"type differing in case",
     std::nullopt,
     PlistDictionary{{"type", "Set"}, {"settings", PlistDictionary{{"a", true}}}},
     {},
     false},
    {"type another word",
     PlistDictionary{{"a", true}},
     PlistDictionary{{"type", "get"}, {"settings", PlistDictionary{{"a", false}}}},
     {{"a", true}},
     false},
    {"type with a blank",
     std::nullopt,
     PlistDictionary{{"type", "set "}, {"settings", PlistDictionary{{"a", true}}}},
     {},
     false},
    {"type missing", std::nullopt, PlistDictionary{{"settings", PlistDictionary{{"a", true}}}}, {}, false},
    {"type not a string",
     std::nullopt,
     PlistDictionary{{"type", true}, {"settings", PlistDictionary{{"a", true}}}},
     {},
     false},
    {"set without settings", PlistDictionary{{"a", true}}, PlistDictionary{{"type", "set"}}, {{"a", true}}, false},
    {"set with settings not a dictionary",
     PlistDictionary{{"a", true}},
     setMessage(PlistArray{PlistDictionary{{"b", true}}}),
     {{"a", true}},
     false},
    {"message not a dictionary", PlistDictionary{{"a", true}}, PlistValue("set"), {{"a", true}}, false},
    {"no message", PlistDictionary{{"a", true}}, std::nullopt, {{"a", true}}, false},
    {"other keys of the message ignored",
     std::nullopt,
     PlistDictionary{{"type", "set"}, {"settings", PlistDictionary{{"a", true}}}, {"echo", "x"}, {"status", 1}},
     {{"a", true}},
     true},
    {"values of others returned on a read",
     PlistDictionary{{"n", 7}, {"r", 2.5}, {"s", "text"}, {"d", kDate}, {"x", kData}, {"l", PlistArray{1, "two"}}},
     std::nullopt,
     {{"n", 7}, {"r", 2.5}, {"s", "text"}, {"d", kDate}, {"x", kData}, {"l", PlistArray{1, "two"}}},
     false},
    {"values of others kept by a set, replaced by a boolean",
     PlistDictionary{{"n", 7}, {"s", "text"}, {"d", kDate}, {"x", kData}},
     setMessage(PlistDictionary{{"n", true}, {"s", 3}, {"new", false}}),
     {{"n", true}, {"s", "text"}, {"d", kDate}, {"x", kData}, {"new", false}},
     true},
    {"stored value not a dictionary reads empty", PlistValue("garbage"), PlistDictionary{}, {}, false},
    {"stored value not a dictionary replaced by a set",
     PlistValue(PlistArray{true}),
     setMessage(PlistDictionary{{"a", true}}),
     {{"a", true}},
     true},
};

class HandlerCase : public ::testing::TestWithParam<Case> {};

TEST_P(HandlerCase, RepliesAndStores) {
    const Case& c = GetParam();
    floatmere::test::TempHome home;
    sim::SimPreferences preferences(home.str());
    auto suite = preferences.suite(Handler::kSuiteName);
    ASSERT_TRUE(suite);
    // The test's own access to the data behind the suite. It prepares the state and counts writes
    // here, while the handler works through the suite.
    auto& domain = preferences.groupDomain();
    // A key of the domain that is not the host's own.
    domain.setObject("appKey", "kept");
    if (c.stored) domain.setObject(Handler::kSettingsKey, *c.stored);
    // Taken after the preparation, whose calls to `setObject` are writes too.
    const int writesBefore = domain.writes();

    const PlistDictionary reply = Handler::handleRequest(c.message, suite.get());

    // Compares the whole reply, so an "error" entry in an ordinary case would fail.
    EXPECT_EQ(reply, (PlistDictionary{{"settings", c.reply}}));
    EXPECT_EQ(domain.writes() - writesBefore, c.writes ? 1 : 0);
    const auto stored = domain.object(Handler::kSettingsKey);
    // Without a write the stored value must be untouched, even where the reply differs from it: a
    // stored "garbage" is answered as empty settings but stays in place.
    if (c.writes)
        EXPECT_EQ(stored, std::optional<PlistValue>(c.reply));
    else
        EXPECT_EQ(stored, c.stored);
    // Would fail if the handler replaced the whole domain instead of its own key.
    EXPECT_EQ(domain.object("appKey"), std::optional<PlistValue>("kept"));
}

// GoogleTest accepts only letters, digits and underscores here, so "first boolean" becomes
// "first_boolean". Two case names must not become equal through this, because test names have to
// be unique.
INSTANTIATE_TEST_SUITE_P(Requests, HandlerCase, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    // The cast matters because `isalnum` is undefined for negative values, which a plain char can
    // have.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(HandlerWithoutSuite, ReadsEmptyAndSaysNothingCanBeStored) {
    for (const auto& message :
         {PlistValue(PlistDictionary{{"type", "get"}}), setMessage(PlistDictionary{{"a", true}, {"b", "x"}})}) {
        // A null suite means that there is no storage at all. A read gets the error just as a set
        // does.
        const auto reply = Handler::handleRequest(message, nullptr);
        EXPECT_EQ(reply.at("settings"), PlistValue(PlistDictionary{}));
        EXPECT_TRUE(reply.at("error").stringValue());
    }
}

// A domain whose writes are lost, as when its file cannot be replaced.
class ReadOnlyDomain final : public PreferencesDomain {
public:
    explicit ReadOnlyDomain(PlistDictionary contents) : contents_(std::move(contents)) {}
    std::optional<PlistValue> object(const std::string& key) const override {
        auto it = contents_.find(key);
        return it == contents_.end() ? std::nullopt : std::optional<PlistValue>(it->second);
    }
    // Drops the value without any sign of failure, so the handler can notice the loss only by
    // reading back what is stored.
    void setObject(const std::string&, const PlistValue&) override {}
    void removeObject(const std::string&) override {}

private:
    PlistDictionary contents_;
};

TEST(HandlerFaults, AnswersWhatIsStoredAndWhyWhenASetIsNotStored) {
    const PlistDictionary stored{{"a", true}};
    // The length is given because a plain literal would end at the NUL; the name has three
    // characters.
    const std::string nul("a\0x", 3);
    // Plays the size limit of a reply by counting entries. Stored `a` with incoming `b` and `c`
    // would make three, so the set is refused and the reply shows `a` alone.
    const auto fitsTwo = [](const PlistDictionary& settings) { return settings.size() <= 2; };
    const struct {
        const char* name;
        std::optional<PlistValue> stored;
        PlistDictionary incoming;
        // Decides whether settings can be sent back; null in the cases that have no such limit.
        Handler::Deliverable deliverable;
        PlistDictionary reply;  // the reply's "settings"
    } cases[] = {
        {"write lost", stored, {{"b", true}}, nullptr, stored},
        {"write lost, the stored value not a dictionary yet", PlistValue("x"), {}, nullptr, {}},
        {"name holding a NUL", stored, {{"c", true}, {nul, true}}, nullptr, stored},
        {"reply no longer deliverable", stored, {{"b", true}, {"c", true}}, fitsTwo, stored},
    };
    // The stored "x" with an empty set is the subtle case: the settings read as empty both before
    // and after, yet the dictionary never replaced "x", so an error is still due. With the NUL in
    // one name, the valid `c` beside it is refused too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlistDictionary contents;
        if (c.stored) contents.emplace(Handler::kSettingsKey, *c.stored);
        ReadOnlyDomain suite(contents);
        const auto reply = Handler::handleRequest(setMessage(c.incoming), &suite, c.deliverable);
        EXPECT_EQ(reply.at("settings"), PlistValue(c.reply));
        // Stops the test if there is no error text, before the next line reads it.
        ASSERT_TRUE(reply.count("error"));
        EXPECT_LE(reply.at("error").stringValue()->size(), Handler::kMaxErrorLength);
    }
}

TEST(HandlerFaults, NamesTheRefusedSettingCutShortAndStoresNothingOfTheRequest) {
    floatmere::test::TempHome home;
    sim::SimPreferences preferences(home.str());
    auto suite = preferences.suite(Handler::kSuiteName);
    // Put together from parts to get the NUL in as the second of 1002 characters.
    const std::string name = "x" + std::string(1, '\0') + std::string(1000, 'y');
    const auto reply = Handler::handleRequest(setMessage(PlistDictionary{{"a", true}, {name, true}}), suite.get());
    EXPECT_EQ(reply.at("settings"), PlistValue(PlistDictionary{}));
    // The start of the name, including the NUL, must be found in the error, while the text as a
    // whole keeps to the limit.
    EXPECT_NE(reply.at("error").stringValue()->find(name.substr(0, 20)), std::string::npos);
    EXPECT_LE(reply.at("error").stringValue()->size(), Handler::kMaxErrorLength);
    // The valid `a` came in the same request and must not have been stored either.
    EXPECT_EQ(preferences.groupDomain().writes(), 0);
}

TEST(HandlerFaults, StoredSettingsTooLargeToDeliverAreAnsweredWithAnErrorAlone) {
    ReadOnlyDomain suite({{Handler::kSettingsKey, PlistDictionary{{"a", true}, {"b", true}}}});
    // Two entries are stored and one is allowed, so not even the present state can be sent. The
    // empty set ends in the same two entries as the read.
    const auto fitsOne = [](const PlistDictionary& settings) { return settings.size() <= 1; };
    for (const auto& message : {PlistValue(PlistDictionary{}), setMessage(PlistDictionary{})}) {
        const auto reply = Handler::handleRequest(message, &suite, fitsOne);
        // One entry means that "settings" is left out, rather than sent empty as if nothing were
        // stored.
        EXPECT_EQ(reply.size(), 1u);
        EXPECT_TRUE(reply.at("error").stringValue());
    }
}

TEST(HandlerFaults, WithoutTheLockEveryReplyShowsWhatIsStoredAndSaysNothingCanBeStored) {
    floatmere::test::TempHome home;
    sim::SimPreferences preferences(home.str());
    auto suite = preferences.suite(Handler::kSuiteName);
    ASSERT_TRUE(suite);
    preferences.groupDomain().setObject(Handler::kSettingsKey, PlistDictionary{{"a", true}});
    // Counted after the preparation, so that any later write shows.
    const int writes = preferences.groupDomain().writes();
    for (const auto& message : {PlistValue(PlistDictionary{{"type", "get"}}), setMessage(PlistDictionary{{"b", true}}),
                                setMessage(PlistDictionary{})}) {
        // The last argument tells the handler that it may not store. Even the read, and the set
        // that would change nothing, have to report this.
        const auto reply = Handler::handleRequest(message, suite.get(), nullptr, false);
        EXPECT_EQ(reply.at("settings"), PlistValue(PlistDictionary{{"a", true}}));
        ASSERT_TRUE(reply.count("error"));
        EXPECT_LE(reply.at("error").stringValue()->size(), Handler::kMaxErrorLength);
    }
    EXPECT_EQ(preferences.groupDomain().writes(), writes);
}

TEST(HandlerSequence, EachRequestStartsFromWhatIsStored) {
    floatmere::test::TempHome home;
    sim::SimPreferences preferences(home.str());
    auto suite = preferences.suite(Handler::kSuiteName);
    ASSERT_TRUE(suite);
    Handler::handleRequest(setMessage(PlistDictionary{{"a", true}}), suite.get());
    // Merges with what the first request stored. The outside change below then replaces the whole
    // dictionary, `b` included.
    Handler::handleRequest(setMessage(PlistDictionary{{"b", false}}), suite.get());
    // Someone else changes the stored settings between requests.
    preferences.groupDomain().setObject(Handler::kSettingsKey, PlistDictionary{{"a", false}, {"c", 1}});
    // `b` must be gone and `a` must be false; a handler that kept its own copy between requests
    // would still answer with the old values.
    EXPECT_EQ(Handler::handleRequest(std::nullopt, suite.get()),
              (PlistDictionary{{"settings", PlistDictionary{{"a", false}, {"c", 1}}}}));
}

}  // namespace
