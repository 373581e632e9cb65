#include "app/placement/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/sim/sim_desktop.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

class PlacementTest : public ::testing::Test {
protected:
    void storeCenter(PlistValue value) { defaults().setObject("lastCenter", std::move(value)); }
    PreferencesDomain& defaults() { return desktop.preferences.standard(); }

    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    Placement placement{desktop.preferences.standard(), desktop.screens};
};

TEST_F(PlacementTest, OpeningTargets) {
    // Displays as screen-space frames (origin at the primary's bottom left),
    // each screen list primary first.
    const auto plain = [](Rect frame) { return Screen{frame, frame}; };
    // The default display: visible (0, 25, 1440, 805) in global space.
    const std::vector<Screen> laptop{Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}};
    // A second display to the right, taller and reaching below the primary:
    // its visible frame is (1440, 0, 1920, 1080) in global space.
    const std::vector<Screen> tallRight{plain(Rect(0, 0, 1440, 900)), plain(Rect(1440, -180, 1920, 1080))};
    // A second display below the primary, global y 900 to 1800: y 900 is the
    // primary's bottom edge and the second's top edge.
    const std::vector<Screen> below{plain(Rect(0, 0, 1440, 900)), plain(Rect(0, -900, 1440, 900))};
    const std::vector<Screen> right{plain(Rect(0, 0, 1440, 900)), plain(Rect(1440, 0, 1920, 900))};
    const Size pip{320, 180};
    const struct {
        const char* what;
        std::vector<Screen> screens;
        PlistArray center;
        Size window;
        std::optional<Point> expected;
    } cases[] = {
        {"worked example: clamped into the visible frame", laptop, {1400.0, 40.0}, pip, Point{1120, 25}},
        {"a window that fits opens centred on the centre", laptop, {700.5, 400.25}, pip, Point{540.5, 310.25}},
        {"centre on a shared side edge: the right display's", tallRight, {1440.0, 400.0}, pip, Point{1440, 310}},
        {"a point left of that edge: the primary's, clamped", tallRight, {1439.0, 400.0}, pip, Point{1120, 310}},
        {"centre on the primary's bottom edge: the lower one's", below, {700.0, 900.0}, pip, Point{540, 900}},
        {"a point above that edge: the primary's, clamped", below, {700.0, 899.0}, pip, Point{540, 720}},
        {"centre on no display: on the primary, clamped", right, {5000.0, -300.0}, pip, Point{1120, 0}},
        {"no displays: no target", {}, {700.0, 400.0}, pip, std::nullopt},
        // 1440 - 1600 and 830 - 900: at the visible frame's right and bottom edges.
        {"too large: flush with the visible frame's far edges", laptop, {700.0, 400.0}, {1600, 900}, Point{-160, -70}},
    };
    for (const auto& c : cases) {
        desktop.screens.set(c.screens);
        storeCenter(c.center);
        EXPECT_EQ(placement.recall(c.window, Placement::Scope::anySetup).origin, c.expected) << c.what;
    }
}

TEST_F(PlacementTest, StoredCentreForms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::optional<PlistValue> stored;
        std::optional<Point> expected;
    } cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"reals", PlistArray{1400.0, 40.0}, Point{1120, 25}},
        {"integers", PlistArray{1400, 40}, Point{1120, 25}},
        {"numeric texts", PlistArray{"1400", "40.0"}, Point{1120, 25}},
        {"text with exponent and a number", PlistArray{"1.4e3", 40}, Point{1120, 25}},
        {"one element", PlistArray{1400.0}, std::nullopt},
        {"three elements", PlistArray{1400.0, 40.0, 0.0}, std::nullopt},
        {"empty text", PlistArray{"", 40.0}, std::nullopt},
        {"non-numeric text", PlistArray{1400.0, "forty"}, std::nullopt},
        {"text with trailing garbage", PlistArray{"1400px", 40.0}, std::nullopt},
        {"text with blanks", PlistArray{" 1400", 40.0}, std::nullopt},
        {"boolean element", PlistArray{true, 40.0}, std::nullopt},
        {"not an array: text", PlistValue("1400, 40"), std::nullopt},
        {"not an array: dictionary", PlistDictionary{{"x", 1400.0}, {"y", 40.0}}, std::nullopt},
        {"not an array: number", PlistValue(1400.0), std::nullopt},
        // A centre that is no place at all must not send the window there.
        {"not a number", PlistArray{nan, 40.0}, std::nullopt},
        {"infinite", PlistArray{1400.0, inf}, std::nullopt},
        {"infinite text", PlistArray{"inf", 40.0}, std::nullopt},
        {"nan text", PlistArray{1400.0, "nan"}, std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.stored)
            storeCenter(*c.stored);
        else
            defaults().removeObject("lastCenter");
        const auto target = placement.recall({320, 180}, Placement::Scope::anySetup).origin;
        EXPECT_EQ(target, c.expected) << c.what;
    }
}

TEST_F(PlacementTest, PositionMemoryOffGivesNoTarget) {
    storeCenter(PlistArray{700.0, 400.0});
    defaults().setObject("rememberPosition", false);
    EXPECT_FALSE(placement.remember());
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).origin, std::nullopt);
}

TEST_F(PlacementTest, BooleanKeysReadAsTrueUnlessStoredAsFalse) {
    const struct {
        const char* what;
        std::optional<PlistValue> stored;
        bool expected;
    } cases[] = {
        {"absent", std::nullopt, true},
        {"true", PlistValue(true), true},
        {"false", PlistValue(false), false},
        {"integer 0", PlistValue(0), true},
        {"text false", PlistValue("false"), true},
        {"real 0", PlistValue(0.0), true},
        {"array", PlistArray{false}, true},
    };
    for (const char* key : {"rememberPosition", "softOpening"}) {
        for (const auto& c : cases) {
            if (c.stored)
                defaults().setObject(key, *c.stored);
            else
                defaults().removeObject(key);
            const bool read = std::string(key) == "rememberPosition" ? placement.remember() : placement.softOpening();
            EXPECT_EQ(read, c.expected) << key << ": " << c.what;
        }
        defaults().removeObject(key);
    }
}

TEST_F(PlacementTest, SaveStoresTheCentreAsTwoReals) {
    storeCenter(PlistValue("old"));
    placement.save(Rect(100, 200, 320, 180));
    const auto stored = defaults().object("lastCenter");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, PlistValue(PlistArray{260.0, 290.0}));
    for (const auto& element : *stored->arrayValue()) EXPECT_TRUE(element.isReal());
    // Saved whether or not position memory is on, and read back as saved.
    defaults().setObject("rememberPosition", false);
    placement.save(Rect(0, 25, 320, 180));
    EXPECT_EQ(*defaults().object("lastCenter"), PlistValue(PlistArray{160.0, 115.0}));
    defaults().setObject("rememberPosition", true);
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).origin, (Point{0, 25}));
}

}  // namespace
