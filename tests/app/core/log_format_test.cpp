#include "app/core/log_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace floatmere;

TEST(LogFormatReal, MatchesPythonRepr) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {320.0, "320.0"},
        {96.5, "96.5"},
        {0.1, "0.1"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-25.0, "-25.0"},
        {-1.5e-7, "-1.5e-07"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.0 / 3.0, "0.6666666666666666"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1120.0, "1120.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogFormat::real(c.value), c.text) << c.text;
}

TEST(LogFormatValues, PointsSizesRectanglesAndBooleans) {
    EXPECT_EQ(LogFormat::point({320, 180}), "(320.0, 180.0)");
    EXPECT_EQ(LogFormat::size({480, 270.5}), "(480.0, 270.5)");
    EXPECT_EQ(LogFormat::rect(Rect(0, 25, 960, 540)), "(0.0, 25.0, 960.0, 540.0)");
    EXPECT_EQ(LogFormat::boolean(true), "true");
    EXPECT_EQ(LogFormat::boolean(false), "false");
}

TEST(LogFormatDate, UtcWithWholeSeconds) {
    EXPECT_EQ(LogFormat::isoDate(1741944413.0), "2025-03-14T09:26:53Z");
    EXPECT_EQ(LogFormat::isoDate(1741944413.999), "2025-03-14T09:26:53Z");
    EXPECT_EQ(LogFormat::isoDate(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(LogFormat::isoDate(951782400.0), "2000-02-29T00:00:00Z");
    EXPECT_EQ(LogFormat::isoDate(-1.0), "1969-12-31T23:59:59Z");
}

TEST(LogFormatDate, HugeTimesAreHeldToTheEndsOfTheRange) {
    const double end = 9007199254740992.0;  // 2^53 s
    const std::string latest = LogFormat::isoDate(end);
    const std::string earliest = LogFormat::isoDate(-end);
    EXPECT_EQ(latest.substr(0, 10), "285428751-");
    EXPECT_EQ(earliest.substr(0, 11), "-285424812-");
    EXPECT_EQ(LogFormat::isoDate(1e308), latest);
    EXPECT_EQ(LogFormat::isoDate(std::numeric_limits<double>::infinity()), latest);
    EXPECT_EQ(LogFormat::isoDate(-1e308), earliest);
    EXPECT_EQ(LogFormat::isoDate(std::numeric_limits<double>::quiet_NaN()), earliest);
}

TEST(GeometryRect, HalfOpenAndClosedContainmentAndInset) {
    const Rect r(100, 200, 320, 180);
    EXPECT_TRUE(r.contains({100, 200}));
    EXPECT_FALSE(r.contains({420, 250}));
    EXPECT_FALSE(r.contains({200, 380}));
    EXPECT_TRUE(r.contains({419.999, 379.999}));
    for (const Point edge : {Point{420, 250}, Point{200, 380}, Point{100, 200}, Point{420, 380}})
        EXPECT_TRUE(r.containsClosed(edge)) << edge.x << ", " << edge.y;
    EXPECT_FALSE(r.containsClosed({420.001, 250}));
    EXPECT_FALSE(r.containsClosed({200, 199.999}));
    EXPECT_EQ(r.insetBy(12, 12), Rect(112, 212, 296, 156));
    EXPECT_EQ(r.center(), (Point{260, 290}));
}
