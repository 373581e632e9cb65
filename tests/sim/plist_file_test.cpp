/*
 * Encodes property-list values to binary, parses them back and expects equal values, then checks
 * that binary and XML input alike give no value once arrays nest deeper than 512.
 */
#include "platform/common/plist_file.hpp"

#include <gtest/gtest.h>

using namespace floatmere;

namespace {
// Wraps true in depth arrays, so nested(2) is [[true]]; the innermost value does not count as a
// level.
PlistValue nested(int depth) {
    PlistValue v(true);
    for (int i = 0; i < depth; ++i) v = PlistArray{v};
    return v;
}
}  // namespace

TEST(PlistFile, RoundTripsEveryKind) {
    const PlistValue value = PlistDictionary{
        {"b", PlistValue(false)},       {"i", PlistValue(-3)},
        {"r", PlistValue(0.1)},         {"s", PlistValue("text")},
        {"d", PlistValue(PlistDate{1741944413.5})},
        {"data", PlistValue(PlistData{1, 2, 3})},
        {"a", PlistArray{1, "x", PlistDictionary{}}},
    };
    EXPECT_EQ(plistfile::parse(plistfile::encodeBinary(value)), value);
}

TEST(PlistFile, ImplausiblyDeepNestingIsRefusedNotRecursedInto) {
    EXPECT_TRUE(plistfile::parse(plistfile::encodeBinary(nested(500))));
    EXPECT_FALSE(plistfile::parse(plistfile::encodeBinary(nested(1000))));
}

TEST(PlistFile, DepthIsJudgedAlikeBeforeAndAfterLibplistInBothFormats) {
    const auto xml = [](int depth) {
        std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)";
        for (int i = 0; i < depth; ++i) text += "<array>";
        text += "<true/>";
        for (int i = 0; i < depth; ++i) text += "</array>";
        return text + "</plist>";
    };
    // 512 arrays must pass and 513 must fail, which pins the limit from both sides.
    EXPECT_TRUE(plistfile::parse(plistfile::encodeBinary(nested(512))));
    EXPECT_FALSE(plistfile::parse(plistfile::encodeBinary(nested(513))));
    EXPECT_EQ(plistfile::parse(xml(512)), std::optional<PlistValue>(nested(512)));
    EXPECT_FALSE(plistfile::parse(xml(513)));
    // About 3 MB of tags, far past the limit: parsing must still return empty rather than exhaust
    // the stack.
    EXPECT_FALSE(plistfile::parse(xml(200000)));
}
