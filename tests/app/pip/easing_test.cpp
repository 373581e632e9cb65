#include "app/pip/easing.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace floatmere;

TEST(Easing, SpringCurveStartsAtOneAndSettlesAfterAbout043Seconds) {
    EXPECT_DOUBLE_EQ(Easing::spring(0), 1.0);
    EXPECT_DOUBLE_EQ(Easing::spring(1.0 / 75), 1.2 * std::exp(-0.2));
    EXPECT_DOUBLE_EQ(Easing::springRatio(0), 1.0);
    // f(e + t0) / f(t0) crosses 0.01 at e = 0.43058 s.
    EXPECT_GT(Easing::springRatio(0.4305), 0.01);
    EXPECT_LT(Easing::springRatio(0.4307), 0.01);
}

TEST(Easing, RemainingFractionAlongBothCurves) {
    const struct {
        double elapsed;
        bool soft;
        double remaining;
        double tolerance;
    } cases[] = {
        {0.0, true, 1.0, 0},           {0.0, false, 1.0, 0}, {0.3, true, 0.19753086419753085, 1e-12},  // (1 - 1/3)^4
        {0.3, false, 0.0527677, 1e-6},  // the spring ratio
        {0.45, true, 0.0625, 1e-12},    // (1/2)^4
        {0.9, true, 0.0, 0},           {2.0, true, 0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Easing::remaining(c.elapsed, c.soft), c.remaining, c.tolerance)
            << "elapsed " << c.elapsed << " soft " << c.soft;
}

TEST(Easing, CenterStartsOnTheAccessibilityFrameAndEndsOnTheTarget) {
    // Shown 300 left and 200 up of the final centre (1440, 835); target centre (280, 195).
    const Point start{1140, 635}, target{280, 195}, offset{-300, -200};
    for (const bool soft : {true, false}) {
        // At the take-over the window is put where it already is: no jump.
        EXPECT_EQ(Easing::center(start, target, offset, 0, soft), (Point{1440, 835})) << soft;
        const Point late = Easing::center(start, target, offset, 5, soft);
        EXPECT_NEAR(late.x, target.x, 1e-9);
        EXPECT_NEAR(late.y, target.y, 1e-9);
    }
    // Worked example: 80 % of the way along x, minus what is left of the offset.
    const Point mid = Easing::center({0, 0}, {100, 0}, {10, 0}, 0.3, true);
    EXPECT_NEAR(mid.x, 100 * (1 - 0.19753086419753085) - 10 * 0.0527677, 1e-5);
    EXPECT_EQ(mid.y, 0);
}

TEST(Easing, SoftGlideLastsOnePoint9SecondsAndSpringUntilItSettles) {
    const struct {
        double elapsed;
        bool soft;
        bool goesOn;
    } cases[] = {
        {0.0, true, true},  {0.45, true, true},  {0.8999, true, true},  {0.9, true, false},
        {0.0, false, true}, {0.43, false, true}, {0.431, false, false}, {0.9, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Easing::goesOn(c.elapsed, c.soft), c.goesOn) << c.elapsed << " soft " << c.soft;
}

TEST(Easing, ATimeBeforeTheTakeOverCountsAsTheTakeOver) {
    // A wall clock set back must not send the window off along the curve's
    // negative branch.
    for (const bool soft : {true, false}) {
        EXPECT_EQ(Easing::remaining(-1, soft), 1.0);
        EXPECT_EQ(Easing::center({10, 20}, {500, 500}, {4, -2}, -1, soft), (Point{6, 22}));
        EXPECT_TRUE(Easing::goesOn(-1, soft));
    }
    EXPECT_EQ(Easing::springRatio(-0.5), 1.0);
    EXPECT_EQ(Easing::progress(-0.5), 0.0);
}
