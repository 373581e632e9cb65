#include "lib/plist_file.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace floatmere;

namespace {
PlistValue nested(int depth) {
    PlistValue v(true);
    for (int i = 0; i < depth; ++i) v = PlistArray{v};
    return v;
}
}  // namespace

TEST(PlistFile, RoundTripsEveryKind) {
    const PlistValue value = PlistDictionary{
        {"b", PlistValue(false)},
        {"i", PlistValue(-3)},
        {"r", PlistValue(0.1)},
        {"s", PlistValue("text")},
        {"d", PlistValue(PlistDate{1741944413.5})},
        {"data", PlistValue(PlistData{1, 2, 3})},
        {"a", PlistArray{1, "x", PlistDictionary{}}},
    };
    EXPECT_EQ(plistfile::parse(plistfile::encodeBinary(value)), value);
}

// Bytes that are not UTF-8, written by another program or by ourselves,
// read as U+FFFD: libplist would otherwise cut such a string short when it
// is written again.
TEST(PlistFile, StringsThatAreNotUtf8ReadAndWriteBackWithReplacementCharacters) {
    // {"k\xff": "v\xe2\x82"}, its strings stored as bytes.
    const std::string file(
        "bplist00\xd1\x01\x02\x52\x6b\xff\x53\x76\xe2\x82\x08\x0b\x0e\x00\x00\x00\x00\x00\x00"
        "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x12",
        53);
    const PlistValue repaired = PlistDictionary{{"k\uFFFD", PlistValue("v\uFFFD")}};
    const auto read = plistfile::parse(file);
    EXPECT_EQ(read, repaired);
    ASSERT_TRUE(read);
    EXPECT_EQ(plistfile::parse(plistfile::encodeBinary(*read)), repaired);

    const PlistValue written =
        PlistDictionary{{"a\xc0\xaf"
                         "b",
                         PlistValue("\xed\xa0\x80x\xf4\x90\x80\x80")}};
    EXPECT_EQ(
        plistfile::parse(plistfile::encodeBinary(written)),
        PlistValue(PlistDictionary{{"a\uFFFD\uFFFDb", PlistValue("\uFFFD\uFFFD\uFFFDx\uFFFD\uFFFD\uFFFD\uFFFD")}}));
}

// A UTF-16 string may hold U+0000, which libplist's getters assert against:
// as a value it ends there, as a key it makes the file unreadable.
TEST(PlistFile, Utf16StringsHoldingNulNeverReachLibplistsAssertions) {
    // {"k\u00e9": "v\u0000x"}
    const std::string nulInValue(
        "bplist00\xd1\x01\x02\x62\x00\x6b\x00\xe9\x63\x00\x76\x00\x00\x00\x78\x08\x0b\x10\x00\x00\x00\x00"
        "\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x17",
        58);
    EXPECT_EQ(plistfile::parse(nulInValue), PlistValue(PlistDictionary{{"k\u00e9", PlistValue("v")}}));
    // {"k\u0000": "v\u00e9x"}
    const std::string nulInKey(
        "bplist00\xd1\x01\x02\x62\x00\x6b\x00\x00\x63\x00\x76\x00\xe9\x00\x78\x08\x0b\x10\x00\x00\x00\x00"
        "\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x17",
        58);
    EXPECT_FALSE(plistfile::parse(nulInKey));
}

// Rewriting a file never moves a date read from it: libplist cuts what it
// reads to the microsecond (some microseconds it never reads: .519540 comes
// back as .519539), and hands out the seconds of dates before 2001 cut
// toward zero.
TEST(PlistFile, DatesReadComeBackToTheMicrosecondHoweverOftenTheyAreWritten) {
    auto writtenAndRead = [](double date) {
        const auto read = plistfile::parse(plistfile::encodeBinary(PlistValue(PlistDate{date})));
        return read && read->dateValue() ? read->dateValue()->secondsSince1970 : 0.0;
    };
    for (const double date : {1747737261.51954, 631152000.25, 978307198.5, 1741944413.000001, 2000000000.999999}) {
        SCOPED_TRACE(date);
        const double first = writtenAndRead(date);
        EXPECT_LE(std::abs(first - date), 1.5e-6);
        double again = first;
        for (int write = 0; write < 3; ++write) {
            again = writtenAndRead(again);
            EXPECT_EQ(std::llround((again - first) * 1e6), 0) << "after " << write + 2 << " writes";
        }
    }
}

// A date beyond libplist's 32-bit seconds (2200-01-01) reads as the earliest
// it holds (1932-12-13T20:45:53Z), and stays that date when written again.
TEST(PlistFile, DatesBeyond32BitSecondsAreHeldToTheEarliestLibplistHolds) {
    const std::string file(
        "bplist00\x33\x41\xf7\x64\xe5\x08\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00"
        "\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x11",
        50);
    const PlistValue earliest(PlistDate{978307200.0 - 2147483647.0});
    const auto read = plistfile::parse(file);
    EXPECT_EQ(read, earliest);
    EXPECT_EQ(plistfile::parse(plistfile::encodeBinary(earliest)), earliest);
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
    EXPECT_TRUE(plistfile::parse(plistfile::encodeBinary(nested(512))));
    EXPECT_FALSE(plistfile::parse(plistfile::encodeBinary(nested(513))));
    EXPECT_EQ(plistfile::parse(xml(512)), std::optional<PlistValue>(nested(512)));
    EXPECT_FALSE(plistfile::parse(xml(513)));
    EXPECT_FALSE(plistfile::parse(xml(200000)));
}
