// Which notifications may announce a new window, and which windows are PiP
// windows: the decisions alone, in virtual seconds.
#include "app/pip/opening_filter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace floatmere;
using Verdict = OpeningFilter::Verdict;

namespace {

constexpr auto created = WindowNotification::created;
constexpr auto moved = WindowNotification::moved;
constexpr auto resized = WindowNotification::resized;

TEST(OpeningFilterTest, NotificationsAfterOwnMovesOrInQuickSuccessionAreNotNew) {
    const struct {
        const char* what;
        WindowNotification notification;
        double sinceLastEvent;
        bool echo;
        bool buttonDown;
        bool isNew;
    } cases[] = {
        {"a move right after an own move", moved, 2.0, true, false, false},
        {"a move after a quiet spell", moved, 2.0, false, false, true},
        {"a resize 1 s after the last notice", resized, 1.0, false, false, false},
        {"a resize 1.5 s after: the gap must be exceeded", resized, 1.5, false, false, false},
        {"a resize 1.6 s after", resized, 1.6, false, false, true},
        {"a move after a quiet spell with the button down", moved, 30.0, false, true, false},
        {"a creation in quick succession", created, 0.1, false, false, true},
        {"a creation with the button down", created, 0.1, false, true, true},
        {"a creation is never an echo", created, 0.1, true, false, true},
    };
    for (const auto& c : cases) {
        OpeningFilter filter;
        // The notice before: an echo, which only moves the last event.
        EXPECT_FALSE(filter.mayBeNew(moved, 100, true, false)) << c.what;
        EXPECT_EQ(filter.mayBeNew(c.notification, 100 + c.sinceLastEvent, c.echo, c.buttonDown), c.isNew) << c.what;
    }
    // The first move ever comes after the longest quiet spell.
    OpeningFilter first;
    EXPECT_TRUE(first.mayBeNew(moved, 0, false, false));
}

TEST(OpeningFilterTest, WhileAWindowIsPlacedMovesAndResizesOnlyMoveTheLastEvent) {
    OpeningFilter filter;
    filter.placing(10);
    for (const double t : {10.0, 11.59})
        for (const auto notification : {moved, resized}) {
            OpeningFilter quiet = filter;  // each after a quiet spell
            EXPECT_FALSE(quiet.mayBeNew(notification, t, false, false)) << t;
        }
    // The window being placed, announced again, is not new; another one is.
    EXPECT_FALSE(filter.mayBeNew(created, 10.5, false, false, true));
    EXPECT_TRUE(filter.mayBeNew(created, 10.5, false, false, false));
    EXPECT_TRUE(filter.mayBeNew(created, 11.61, false, false, true));
    // The notices during the placing were heard: a move soon after is not new.
    EXPECT_FALSE(filter.mayBeNew(moved, 12.5, false, false));
}

TEST(OpeningFilterTest, WindowsTooNarrowTooWideOrClosingAreNotPiPWindows) {
    const struct {
        const char* what;
        std::optional<Size> before;  // a PiP window accepted first
        std::optional<double> screenWidth;
        std::optional<Size> userSize;  // the size the user last made
        Size size;
        Verdict verdict;
    } cases[] = {
        {"60 wide", std::nullopt, 1440, std::nullopt, {60, 400}, Verdict::notPiP},
        {"61 wide", std::nullopt, 1440, std::nullopt, {61, 40}, Verdict::accepted},
        {"0.55 of the screen", std::nullopt, 1440, std::nullopt, {792, 400}, Verdict::accepted},
        {"wider", std::nullopt, 1440, std::nullopt, {793, 400}, Verdict::tooLarge},
        {"1056 of 1920", std::nullopt, 1920, std::nullopt, {1056, 594}, Verdict::accepted},
        {"1057 of 1920", std::nullopt, 1920, std::nullopt, {1057, 594}, Verdict::tooLarge},
        {"1056 without a screen", std::nullopt, std::nullopt, std::nullopt, {1056, 594}, Verdict::accepted},
        {"1057 without a screen", std::nullopt, std::nullopt, std::nullopt, {1057, 594}, Verdict::tooLarge},
        {"1.6 times the last area", Size{480, 270}, 1440, std::nullopt, {576, 360}, Verdict::accepted},
        {"more than 1.6 times", Size{480, 270}, 1440, std::nullopt, {577, 360}, Verdict::closing},
        {"closing before too large", Size{480, 270}, 1440, std::nullopt, {1200, 700}, Verdict::closing},
        {"smaller", Size{480, 270}, 1440, std::nullopt, {240, 135}, Verdict::accepted},
        {"the size the user made", Size{320, 180}, 1440, Size{640, 360}, {640, 360}, Verdict::accepted},
        {"1.6 times the user's", Size{320, 180}, 1440, Size{480, 270}, {577, 360}, Verdict::closing},
        {"the last opening larger", Size{480, 270}, 1440, Size{320, 180}, {576, 360}, Verdict::accepted},
    };
    for (const auto& c : cases) {
        OpeningFilter filter;
        if (c.before) {
            ASSERT_EQ(filter.judge(Rect({500, 500}, *c.before), c.screenWidth, std::nullopt), Verdict::accepted);
        }
        EXPECT_EQ(filter.judge(Rect({10, 30}, c.size), c.screenWidth, c.userSize), c.verdict) << c.what;
    }
}

TEST(OpeningFilterTest, TheLastAcceptedWindowTellsTheClosingOne) {
    OpeningFilter filter;
    EXPECT_EQ(filter.judge(Rect(0, 0, 1000, 560), std::nullopt, std::nullopt), Verdict::accepted);
    // Nothing but an accepted window changes what counts as closing.
    EXPECT_EQ(filter.judge(Rect(0, 0, 2000, 2000), std::nullopt, std::nullopt), Verdict::closing);
    EXPECT_EQ(filter.judge(Rect(0, 0, 320, 180), std::nullopt, std::nullopt), Verdict::accepted);
    EXPECT_EQ(filter.judge(Rect(0, 0, 1000, 560), std::nullopt, std::nullopt), Verdict::closing);
}

}  // namespace
