// Size memory: the size the user last gave a PiP window, kept with its
// centre on every display setup, and the frame a new window opens at.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/placement/display_setup.hpp"
#include "app/placement/placement.hpp"
#include "app/placement/placement_geometry.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/app/placement/placement_fixture.hpp"

using namespace floatmere;

namespace {

using test::kLaptop;
using test::kMonitor;

// Starts each test with the laptop as the only display, so that the current setup's key equals the
// fixture's laptop key until a test changes the screens.
class SizeMemoryTest : public test::PlacementFixture {
protected:
    SizeMemoryTest() { desktop.screens.set({kLaptop}); }
};

TEST_F(SizeMemoryTest, ANewWindowKeepsItsAspectRatioAtTheRememberedWidth) {
    const struct {
        const char* what;
        PlistArray center;
        PlistArray size;
        Size own;
        std::optional<Rect> expected;
    } cases[] = {
        {"the same shape", {760.0, 446.25}, {520.0, 292.5}, {320, 180}, Rect(500, 300, 520, 292.5)},
        {"4:3 at the width of a 16:9 one", {760.0, 446.25}, {520.0, 292.5}, {320, 240}, Rect(500, 251.25, 520, 390)},
        {"near the edge: kept inside, as the origin is kept",
         {1400.0, 40.0},
         {640.0, 360.0},
         {320, 180},
         Rect(800, 25, 640, 360)},
        {"wider than the display: scaled to its width",
         {700.0, 400.0},
         {1800.0, 900.0},
         {400, 200},
         Rect(0, 40, 1440, 720)},
        {"taller than the display: scaled to its height",
         {700.0, 400.0},
         {1000.0, 1000.0},
         {300, 300},
         Rect(297.5, 25, 805, 805)},
        {"narrower than 160: 160", {700.0, 400.0}, {100.0, 56.25}, {400, 200}, Rect(620, 360, 160, 80)},
        {"exactly 160", {700.0, 400.0}, {160.0, 90.0}, {320, 180}, Rect(620, 355, 160, 90)},
    };
    for (const auto& c : cases) {
        defaults().setObject("lastCenter", c.center);
        defaults().setObject("lastSize", c.size);
        EXPECT_EQ(placement.recall(c.own, Placement::Scope::anySetup).sized, c.expected) << c.what;
    }
}

TEST_F(SizeMemoryTest, NoSizedTargetUnlessSizesAndPositionMemoryAreOnAndBothAreStored) {
    const Size own{320, 180};
    EXPECT_EQ(placement.recall(own, Placement::Scope::anySetup).sized, std::nullopt);  // nothing stored
    defaults().setObject("lastSize", PlistArray{640.0, 360.0});
    EXPECT_EQ(placement.recall(own, Placement::Scope::anySetup).sized, std::nullopt);  // no centre
    defaults().setObject("lastCenter", PlistArray{700.0, 400.0});
    EXPECT_EQ(placement.recall(own, Placement::Scope::anySetup).sized, Rect(380, 220, 640, 360));
    EXPECT_TRUE(placement.rememberSize());

    defaults().setObject("rememberSize", false);
    EXPECT_FALSE(placement.rememberSize());
    EXPECT_EQ(placement.recall(own, Placement::Scope::anySetup).sized, std::nullopt);
    // The centre is still used.
    EXPECT_EQ(placement.recall(own, Placement::Scope::anySetup).origin, (Point{540, 310}));
    defaults().setObject("rememberSize", "false");  // not a boolean: true
    EXPECT_TRUE(placement.rememberSize());
    defaults().setObject("rememberPosition", false);
    EXPECT_EQ(placement.recall(own, Placement::Scope::anySetup).sized, std::nullopt);
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::thisSetup).size, std::nullopt);
    defaults().removeObject("rememberPosition");

    desktop.screens.set({});
    EXPECT_EQ(placement.recall(own, Placement::Scope::anySetup).sized, std::nullopt);
}

TEST_F(SizeMemoryTest, StoredSizeForms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Rect used(380, 220, 640, 360);
    const struct {
        const char* what;
        PlistValue stored;
        std::optional<Rect> expected;
    } cases[] = {
        {"reals", PlistArray{640.0, 360.0}, used},
        {"integers", PlistArray{640, 360}, used},
        {"numeric texts, as for the centre", PlistArray{"640", "360.0"}, used},
        // Only the width is used, but a height no window has names no size.
        {"the largest side", PlistArray{640.0, Placement::kLargestSide}, used},
        {"a height beyond it", PlistArray{640.0, Placement::kLargestSide + 1}, std::nullopt},
        {"a width beyond it", PlistArray{Placement::kLargestSide + 1, 360.0}, std::nullopt},
        {"huge", PlistArray{1e300, 1e300}, std::nullopt},
        {"zero width", PlistArray{0.0, 360.0}, std::nullopt},
        {"zero height", PlistArray{640, 0}, std::nullopt},
        {"negative", PlistArray{-640.0, 360.0}, std::nullopt},
        {"negative zero", PlistArray{-0.0, 360.0}, std::nullopt},
        {"not a number", PlistArray{nan, 360.0}, std::nullopt},
        {"infinite", PlistArray{640.0, inf}, std::nullopt},
        {"one element", PlistArray{640.0}, std::nullopt},
        {"three elements", PlistArray{640.0, 360.0, 1.0}, std::nullopt},
        {"a boolean element", PlistArray{true, 360.0}, std::nullopt},
        {"a text", PlistValue("640x360"), std::nullopt},
        {"a dictionary", PlistDictionary{{"width", 640.0}, {"height", 360.0}}, std::nullopt},
        {"a number", PlistValue(640.0), std::nullopt},
    };
    defaults().setObject("lastCenter", PlistArray{700.0, 400.0});
    for (const auto& c : cases) {
        // As "lastSize" and as this setup's own size.
        defaults().setObject("lastSize", c.stored);
        EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).sized, c.expected) << "lastSize, " << c.what;
        defaults().removeObject("lastSize");
        defaults().setObject("sizesByDisplaySetup", PlistDictionary{{laptop, c.stored}});
        EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).sized, c.expected) << "setup, " << c.what;
        defaults().removeObject("sizesByDisplaySetup");
    }
}

TEST_F(SizeMemoryTest, ADragKeepsTheCentreAloneUntilTheUserHasResized) {
    placement.save(Rect(100, 200, 320, 180));
    EXPECT_EQ(stored("lastSize"), std::nullopt);
    EXPECT_EQ(stored("sizesByDisplaySetup"), std::nullopt);

    // The end of a resize: the size goes with the centre.
    placement.saveWithSize(Rect(100, 200, 400, 225));
    EXPECT_EQ(stored("lastCenter"), PlistValue(PlistArray{300.0, 312.5}));
    EXPECT_EQ(stored("lastSize"), PlistValue(PlistArray{400.0, 225.0}));
    EXPECT_EQ(dictionary("sizesByDisplaySetup"), (PlistDictionary{{laptop, PlistArray{400.0, 225.0}}}));

    // From then on a drag at the width the user chose keeps the size with
    // the centre, per setup; one at any other width (the agent's own, or
    // one fitted to a display) keeps the size the user chose.
    desktop.screens.set({kLaptop, kMonitor});
    placement.save(Rect(2000, 300, 400, 300));
    EXPECT_EQ(stored("lastSize"), PlistValue(PlistArray{400.0, 300.0}));
    EXPECT_EQ(dictionary("sizesByDisplaySetup"),
              (PlistDictionary{{laptop, PlistArray{400.0, 225.0}}, {docked, PlistArray{400.0, 300.0}}}));
    placement.save(Rect(2000, 300, 320, 180));
    EXPECT_EQ(stored("lastSize"), PlistValue(PlistArray{400.0, 300.0}));
    EXPECT_EQ(stored("lastCenter"), PlistValue(PlistArray{2160.0, 390.0}));
    placement.saveWithSize(Rect(2000, 300, 800, 450));
    // Within the agent's rounding of the width chosen, that width is kept,
    // in the window's shape.
    placement.save(Rect(2000, 300, 799.8, 450));
    EXPECT_EQ(stored("lastSize"), PlistValue(PlistArray{800.0, 450.0 * 800 / 799.8}));
    placement.saveWithSize(Rect(2000, 300, 800, 450));
    EXPECT_EQ(dictionary("sizesByDisplaySetup"),
              (PlistDictionary{{laptop, PlistArray{400.0, 225.0}}, {docked, PlistArray{800.0, 450.0}}}));
    // The centres are kept as an older Floatmere keeps them.
    EXPECT_EQ(dictionary("centersByDisplaySetup"),
              (PlistDictionary{{laptop, PlistArray{300.0, 312.5}}, {docked, PlistArray{2400.0, 525.0}}}));

    // Each setup's own size, the window's own shape.
    EXPECT_EQ(placement.recall({320, 240}, Placement::Scope::thisSetup).sized, Rect(2000, 225, 800, 600));
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::thisSetup).size, (Size{800, 450}));
    desktop.screens.set({kLaptop});
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).sized, Rect(100, 200, 400, 225));
    // A setup with neither: "lastCenter" and "lastSize" for a new window,
    // nothing for a display change.
    desktop.screens.set({kMonitor});
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::thisSetup).sized, std::nullopt);
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::thisSetup).size, std::nullopt);
    EXPECT_TRUE(placement.recall({320, 180}, Placement::Scope::anySetup).sized.has_value());
}

// The sizes have no order list of their own: an entry lasts only as long as its setup keeps a
// centre.
TEST_F(SizeMemoryTest, SizesFollowTheSetupsKeptAndAreRepairedByTheNextSave) {
    // Twenty setups with a size each: the sizes are kept for the sixteen
    // setups whose centres are kept, and no other.
    for (int i = 0; i < 20; ++i) {
        desktop.screens.set({Screen{Rect(0, 0, 1000 + i, 800), Rect(0, 0, 1000 + i, 800)}});
        placement.saveWithSize(Rect(10, 10, 320 + i, 180));
    }
    const auto centres = dictionary("centersByDisplaySetup");
    auto sizes = dictionary("sizesByDisplaySetup");
    ASSERT_EQ(centres.size(), Placement::kMaximumSetups);
    ASSERT_EQ(sizes.size(), Placement::kMaximumSetups);
    // Both dictionaries have the same number of entries, so finding every centre's key among the
    // sizes means that the two sets of keys are equal.
    for (const auto& [key, value] : centres) EXPECT_TRUE(sizes.count(key)) << key;
    // The last round of the loop saved a width of 320 + 19.
    EXPECT_EQ(sizes.at("0,0,1019,800"), PlistValue(PlistArray{339.0, 180.0}));

    // Whatever was stored beside them is dropped or kept by the same rules.
    desktop.screens.set({kLaptop});
    // This text is no size, but the key is present, and that is enough for the plain save() below
    // to record sizes.
    defaults().setObject("lastSize", PlistValue("big"));
    defaults().setObject(
        "centersByDisplaySetup",
        PlistDictionary{{"a", PlistArray{1.0, 2.0}}, {"b", PlistArray{3.0, 4.0}}, {"c", PlistArray{5.0, 6.0}}});
    defaults().setObject("recentDisplaySetups", PlistArray{"a", "b", "c"});
    defaults().setObject("sizesByDisplaySetup",
                         PlistDictionary{{"a", PlistArray{0.0, 1.0}}, {"b", PlistArray{"640", 360}}, {"z", 5}});
    placement.save(Rect(100, 200, 320, 180));
    EXPECT_EQ(stored("lastSize"), PlistValue(PlistArray{320.0, 180.0}));
    sizes = dictionary("sizesByDisplaySetup");
    // Setup "a" loses its size because the width is zero, "b" is rewritten as two reals, "c" has a
    // centre but never had a size, and "z" goes because no centre is stored for it.
    EXPECT_EQ(sizes, (PlistDictionary{{laptop, PlistArray{320.0, 180.0}}, {"b", PlistArray{640.0, 360.0}}}));

    // A sizes key of another form counts as sizes remembered: the save
    // repairs it too.
    defaults().removeObject("lastSize");
    // With "lastSize" removed, this boolean is the only sign that sizes are remembered.
    defaults().setObject("sizesByDisplaySetup", PlistValue(true));
    placement.save(Rect(0, 25, 400, 225));
    EXPECT_EQ(stored("lastSize"), PlistValue(PlistArray{400.0, 225.0}));
    EXPECT_EQ(dictionary("sizesByDisplaySetup").at(laptop), PlistValue(PlistArray{400.0, 225.0}));
}

// The centre and the size are judged separately. An empty frame still moves the centre, here to
// its own corner since half of zero is added, while the size from the save before stays under both
// keys.
TEST_F(SizeMemoryTest, AFrameNoWindowMeasuresIsNotStoredAsASize) {
    placement.saveWithSize(Rect(100, 200, 400, 225));
    placement.saveWithSize(Rect(100, 200, 0, 0));  // a size read as the wrong type
    EXPECT_EQ(stored("lastCenter"), PlistValue(PlistArray{100.0, 200.0}));
    EXPECT_EQ(stored("lastSize"), PlistValue(PlistArray{400.0, 225.0}));
    EXPECT_EQ(dictionary("sizesByDisplaySetup").at(laptop), PlistValue(PlistArray{400.0, 225.0}));
}

// The width is limited by the frame's width and also by its height through the window's shape. At
// 2880 a 16:9 window would be 1620 tall, so the height of 805 decides and the width becomes 805 *
// 16 / 9; the flat 4:1 window reaches the width of 1440 first. The minimum is applied last and so
// wins over the frame.
TEST(PlacementGeometryTest, FittedSizeKeepsTheAspectRatio) {
    const Rect frame(0, 25, 1440, 805);
    const struct {
        const char* what;
        double width;
        Size own;
        Size expected;
    } cases[] = {
        {"fits", 640, {320, 180}, {640, 360}},
        {"other shape", 640, {320, 240}, {640, 480}},
        {"too wide", 2880, {320, 180}, {1431.1111111111111, 805}},
        {"too wide, flat", 2880, {400, 100}, {1440, 360}},
        {"narrow", 100, {320, 180}, {160, 90}},
    };
    for (const auto& c : cases) {
        const Size got = PlacementGeometry::fittedSize(c.width, c.own, frame, 160);
        // The width of 1431.11 has no exact binary form, hence the tolerance.
        EXPECT_NEAR(got.width, c.expected.width, 1e-9) << c.what;
        EXPECT_NEAR(got.height, c.expected.height, 1e-9) << c.what;
    }
    // A frame smaller than the minimum: never narrower than 160 all the same.
    EXPECT_EQ(PlacementGeometry::fittedSize(640, {320, 180}, Rect(0, 0, 100, 50), 160), (Size{160, 90}));
}

// The share is measured with the old size and applied with the new one. The room is 1120 by 625
// before and 1280 by 695 after, since the window grows to 640 by 360. A window in the bottom right
// corner thus stays there, at 1440 + 1280 and 695, instead of hanging over the edge by its added
// size.
TEST(PlacementGeometryTest, SamePlaceWithANewSizeKeepsEachEdgesShareOfTheRoom) {
    const Rect from(0, 25, 1440, 805);
    const Rect to(1440, 0, 1920, 1055);
    const Size size{640, 360};
    EXPECT_EQ(PlacementGeometry::samePlace(Rect(1120, 650, 320, 180), from, to, size), (Point{2720, 695}));
    EXPECT_EQ(PlacementGeometry::samePlace(Rect(0, 25, 320, 180), from, to, size), (Point{1440, 0}));
    // Half of the new room is (640, 347.5), counted from the corner (1440, 0).
    EXPECT_EQ(PlacementGeometry::samePlace(Rect(560, 337.5, 320, 180), from, to, size), (Point{2080, 347.5}));
    // With the window's own size it is the plain same place.
    EXPECT_EQ(PlacementGeometry::samePlace(Rect(560, 337.5, 320, 180), from, to, {320, 180}),
              PlacementGeometry::samePlace(Rect(560, 337.5, 320, 180), from, to));
}

}  // namespace
