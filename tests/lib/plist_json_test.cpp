/*
 * Checks the conversion between JSON and property-list values in both directions. Reading goes
 * through a parsed tree with fromJson, or straight from text with parseOmitting, and the tests
 * hold the two ways to the same result. A value with no property-list form either fails the whole
 * conversion with a message and a path, or is left out while the rest is kept. Writing turns
 * dates, data and non-finite reals into JSON strings, so the round trip at the end is made with
 * kinds that JSON itself can express.
 */
#include "lib/plist_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace floatmere;
using nlohmann::json;

namespace {

TEST(PlistJsonFromJson, MapsEveryKind) {
    const struct {
        const char* text;
        // The literal decides the expected kind as well as the amount: 0 makes an integer and 1.0
        // a real. A row written with the wrong literal would fail the index comparison below.
        PlistValue value;
    } cases[] = {
        {"true", true},
        {"false", false},
        {"0", 0},
        {"-0", 0},
        {"42", 42},
        {"-7", -7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"1.0", 1.0},
        {"2.5", 2.5},
        {"1e2", 100.0},
        {"-0.0", -0.0},
        {R"("text")", "text"},
        {R"("")", ""},
        {"[]", PlistArray{}},
        {R"([1, "a", [true]])", PlistArray{1, "a", PlistArray{true}}},
        {"{}", PlistDictionary{}},
        {R"({"a": {"b": false}, "c": 3.0})", PlistDictionary{{"a", PlistDictionary{{"b", false}}}, {"c", 3.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto converted = PlistJson::fromJson(json::parse(c.text));
        EXPECT_EQ(converted.error, "");
        // Stops the test here when there is no value, since the next lines dereference it.
        ASSERT_TRUE(converted.value);
        EXPECT_EQ(*converted.value, c.value);
        // Integers stay integers and reals stay reals.
        EXPECT_EQ(converted.value->storage().index(), c.value.storage().index());
    }
}

// The error text is a reason followed by a JSON Pointer to the value. A slash inside a key is
// written ~1 there, so the key a/b under settings gives /settings/a~1b.
TEST(PlistJsonFromJson, ValuesWithoutAPropertyListForm) {
    const struct {
        const char* name;
        std::string text;
        const char* error;                  // with Invalid::fail
        // Omitting drops the member or element and closes the gap: [1, null, 2] becomes [1, 2].
        // When the top value itself is dropped nothing remains, hence nullopt and still no error.
        std::optional<PlistValue> omitted;  // with Invalid::omit
    } cases[] = {
        {"null at the top", "null", "null has no property-list form (at the top)", std::nullopt},
        {"null in an object", R"({"settings": {"a/b": null, "c": true}})",
         "null has no property-list form (at /settings/a~1b)",
         PlistDictionary{{"settings", PlistDictionary{{"c", true}}}}},
        {"null in an array", R"([1, null, 2])", "null has no property-list form (at /1)", PlistArray{1, 2}},
        {"integer above the signed range", R"({"n": 9223372036854775808})",
         "integer out of range has no property-list form (at /n)", PlistDictionary{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failed = PlistJson::fromJson(json::parse(c.text));
        EXPECT_FALSE(failed.value);
        EXPECT_EQ(failed.error, c.error);
        const auto omitted = PlistJson::fromJson(json::parse(c.text), PlistJson::Invalid::omit);
        EXPECT_EQ(omitted.error, "");
        EXPECT_EQ(omitted.value, c.omitted);
    }
}

TEST(PlistJsonFromJson, NestingBeyondTheLimitHasNoForm) {
    // Wraps true in the given number of arrays, so nested(2) is [[true]]. The scalar inside does
    // not count towards the depth.
    const auto nested = [](int depth) {
        std::string text = "true";
        for (int i = 0; i < depth; ++i) text = "[" + text + "]";
        return json::parse(text);
    };
    // The limit is inclusive: exactly kMaxDepth arrays convert, and one more is refused.
    EXPECT_TRUE(PlistJson::fromJson(nested(PlistJson::kMaxDepth)).value);
    const auto failed = PlistJson::fromJson(nested(PlistJson::kMaxDepth + 1));
    EXPECT_FALSE(failed.value);
    // rfind with position 0 matches at the start or not at all, so this is a prefix test. The rest
    // of the long path is left open.
    EXPECT_EQ(failed.error.rfind("nested too deeply has no property-list form (at /0/0/", 0), 0u) << failed.error;
    // Left out, the innermost array leaves its parent empty.
    auto omitted = PlistJson::fromJson(nested(PlistJson::kMaxDepth + 1), PlistJson::Invalid::omit).value;
    ASSERT_TRUE(omitted);
    // Of kMaxDepth + 1 arrays the innermost is dropped, which leaves kMaxDepth with the last one
    // empty. The loop takes one step out of each array that is not empty, so it counts one less:
    // with a limit of 2, [[[true]]] becomes [[]] and gives 1.
    int depth = 0;
    const PlistValue* v = &*omitted;
    while (v->arrayValue() && !v->arrayValue()->empty()) {
        v = &v->arrayValue()->front();
        ++depth;
    }
    EXPECT_EQ(depth, PlistJson::kMaxDepth - 1);
}

TEST(PlistJsonParseOmitting, AgreesWithConvertingTheParsedTree) {
    const auto nested = [](int depth, const std::string& inner) {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    // The depth rows sit on the limit, just past it and well past it. The last has a sibling after
    // the deep part, so dropping that part must not disturb what follows.
    const std::string texts[] = {
        "true",
        "-7",
        "9223372036854775808",
        "2.5e3",
        R"("text")",
        "null",
        "[]",
        "{}",
        R"([1, null, 2, {"a": null}])",
        R"({"type": "set", "settings": {"a": true, "b": null, "c": 18446744073709551615}})",
        // The last occurrence of a key decides, also when it is left out.
        R"({"a": true, "a": false, "b": true, "b": null, "c": 1, "c": )" + nested(300, "1") + "}",
        nested(PlistJson::kMaxDepth, "true"),
        nested(PlistJson::kMaxDepth + 1, "true"),
        R"({"a": )" + nested(PlistJson::kMaxDepth + 5, R"({"x": [1]})") + R"(, "b": [true]})",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        // For null both sides are nullopt, so an empty result can also come from well-formed text.
        EXPECT_EQ(PlistJson::parseOmitting(text),
                  PlistJson::fromJson(json::parse(text), PlistJson::Invalid::omit).value);
    }
    // None of these is one complete JSON document: they are empty, cut short, followed by more
    // text, or hold bytes that are not UTF-8. json::parse throws on such text, so there is no tree
    // to compare with.
    for (const std::string text : {"", "nonsense", "[1, 2", "{\"a\": \xff}", "[1] 2", "\"\xff\""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PlistJson::parseOmitting(text));
    }
}

// Fractions of a second are written without trailing zeros, and a time before 1970 counts up from
// the whole second below it: -0.5 is 23:59:59 plus .5. A date too far ahead is held to the end of
// the year 9999. Data is written as padded base64.
TEST(PlistJsonToJson, TextFormsAndKinds) {
    const struct {
        PlistValue value;
        const char* text;
    } cases[] = {
        {true, "true"},
        {7, "7"},
        {-7, "-7"},
        {1.0, "1.0"},
        {2.5, "2.5"},
        {std::nan(""), R"("NaN")"},
        {std::numeric_limits<double>::infinity(), R"("Infinity")"},
        {-std::numeric_limits<double>::infinity(), R"("-Infinity")"},
        {"a\"b", R"("a\"b")"},
        {PlistDate{1710408413.0}, R"("2024-03-14T09:26:53Z")"},
        {PlistDate{1710408413.25}, R"("2024-03-14T09:26:53.25Z")"},
        {PlistDate{1710408413.000001}, R"("2024-03-14T09:26:53.000001Z")"},
        {PlistDate{-0.5}, R"("1969-12-31T23:59:59.5Z")"},
        {PlistDate{978307200.0}, R"("2001-01-01T00:00:00Z")"},
        {PlistDate{1e300}, R"("9999-12-31T23:59:59Z")"},
        {PlistData{}, R"("")"},
        {PlistData{'f'}, R"("Zg==")"},
        {PlistData{'f', 'o'}, R"("Zm8=")"},
        {PlistData{'f', 'o', 'o'}, R"("Zm9v")"},
        {PlistData{'f', 'o', 'o', 'b', 'a', 'r'}, R"("Zm9vYmFy")"},
        {PlistData{0xff, 0xfe, 0x00}, R"("//4A")"},
        {PlistArray{1, PlistArray{}}, "[1,[]]"},
        {PlistDictionary{{"b", 1}, {"a", PlistDictionary{}}}, R"({"a":{},"b":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlistJson::toJson(c.value).dump(), c.text);
    }
}

TEST(PlistJsonRoundTrip, JsonExpressibleValuesComeBackUnchanged) {
    // The list holds 1, 1.0, "1" and true side by side, values that a loose conversion could
    // merge.
    const PlistValue value = PlistDictionary{{"b", false},
                                             {"i", -12},
                                             {"r", 0.1},
                                             {"s", "ünï"},
                                             {"l", PlistArray{1, 1.0, "1", true}},
                                             {"d", PlistDictionary{{"e", PlistDictionary{}}}}};
    // Going through the dumped text, not just the tree, also covers the spelling of numbers: 1.0
    // has to be printed with its fraction to be read back as a real.
    const auto back = PlistJson::fromJson(json::parse(PlistJson::toJson(value).dump()));
    ASSERT_TRUE(back.value);
    EXPECT_EQ(*back.value, value);
}

}  // namespace
