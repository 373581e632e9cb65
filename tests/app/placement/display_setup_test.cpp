#include "app/placement/display_setup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/placement/placement.hpp"
#include "app/placement/placement_geometry.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/app/placement/placement_fixture.hpp"

using namespace floatmere;

namespace {

using test::kLaptop;
using test::kMonitor;

TEST(DisplaySetupTest, KeyIsTheSortedFramesWhateverTheListOrder) {
    EXPECT_EQ(DisplaySetup::key({kLaptop, kMonitor}), "0,0,1440,900;1440,-180,1920,1080");
    EXPECT_EQ(DisplaySetup::key({kMonitor, kLaptop}), DisplaySetup::key({kLaptop, kMonitor}));
    // Only the full frames count: the Dock or the menu bar moving is the same setup.
    EXPECT_EQ(DisplaySetup::key({Screen{kLaptop.frame, Rect(0, 0, 1440, 875)}}), DisplaySetup::key({kLaptop}));
    EXPECT_EQ(DisplaySetup::key({Screen{Rect(-0.0, 0.5, 1280, 800), {}}}), "0,0.5,1280,800");
    EXPECT_EQ(DisplaySetup::key({}), "");
    EXPECT_NE(DisplaySetup::key({kLaptop}), DisplaySetup::key({kLaptop, kMonitor}));
}

TEST(PlacementGeometryTest, ShareInsideAndNearestFrame) {
    const std::vector<Rect> frames{Rect(0, 25, 1440, 805), Rect(1440, 0, 1920, 1055)};
    EXPECT_DOUBLE_EQ(PlacementGeometry::largestShareInside(Rect(100, 100, 320, 180), frames), 1.0);
    // Split 160/160 over the two: half in each, which is not less than half.
    EXPECT_DOUBLE_EQ(PlacementGeometry::largestShareInside(Rect(1280, 100, 320, 180), frames), 0.5);
    EXPECT_DOUBLE_EQ(PlacementGeometry::largestShareInside(Rect(4000, 100, 320, 180), frames), 0.0);
    EXPECT_EQ(PlacementGeometry::nearestFrame({4000, 100}, frames), 1u);
    EXPECT_EQ(PlacementGeometry::nearestFrame({100, -400}, frames), 0u);
    // On the shared edge, the frame that starts there.
    EXPECT_EQ(PlacementGeometry::nearestFrame({1440, 100}, frames), 1u);
    EXPECT_EQ(PlacementGeometry::nearestFrame({1, 1}, {}), std::nullopt);
}

TEST(PlacementGeometryTest, SamePlaceMapsCornersToCornersAndTheMiddleToTheMiddle) {
    const Rect from(0, 25, 1440, 805);
    const Rect to(1440, 0, 1920, 1055);
    const struct {
        const char* what;
        Rect window;
        Point expected;
    } cases[] = {
        {"bottom right", Rect(1120, 650, 320, 180), Point{3040, 875}},
        {"top left", Rect(0, 25, 320, 180), Point{1440, 0}},
        {"middle", Rect(560, 337.5, 320, 180), Point{2240, 437.5}},
        {"partly off the left edge", Rect(-100, 25, 320, 180), Point{1440, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlacementGeometry::samePlace(c.window, from, to), c.expected) << c.what;
    EXPECT_EQ(PlacementGeometry::frameOf(Rect(1300, 100, 320, 180), {from, to}), 1u);
}

class SetupMemoryTest : public test::PlacementFixture {
protected:
    PlistDictionary centres() { return dictionary("centersByDisplaySetup"); }
};

TEST_F(SetupMemoryTest, SaveKeepsLastCenterAsBeforeAndACentrePerSetup) {
    desktop.screens.set({kLaptop});
    placement.save(Rect(100, 200, 320, 180));
    desktop.screens.set({kMonitor, kLaptop});
    placement.save(Rect(2000, 300, 320, 180));

    EXPECT_EQ(stored("lastCenter"), PlistValue(PlistArray{2160.0, 390.0}));
    EXPECT_EQ(centres(), (PlistDictionary{{laptop, PlistArray{260.0, 290.0}}, {docked, PlistArray{2160.0, 390.0}}}));

    // Each setup opens at its own place; a setup without one at "lastCenter".
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).origin, (Point{2000, 300}));
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::thisSetup).origin, (Point{2000, 300}));
    desktop.screens.set({kLaptop});
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).origin, (Point{100, 200}));
    desktop.screens.set({Screen{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1055)}});
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::thisSetup).origin, std::nullopt);
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).origin,
              (Point{1920 - 320, 300}));  // clamped into the one display
    // Position memory off: neither.
    defaults().setObject("rememberPosition", false);
    desktop.screens.set({kLaptop});
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).origin, std::nullopt);
    EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::thisSetup).origin, std::nullopt);
}

TEST_F(SetupMemoryTest, AtMostSixteenSetupsAreKeptTheMostRecentlySaved) {
    for (int i = 0; i < 20; ++i) {
        desktop.screens.set({Screen{Rect(0, 0, 1000 + i, 800), Rect(0, 0, 1000 + i, 800)}});
        placement.save(Rect(10, 10, 320, 180));
    }
    // Saving an old setup again makes it the most recent.
    desktop.screens.set({Screen{Rect(0, 0, 1005, 800), Rect(0, 0, 1005, 800)}});
    placement.save(Rect(20, 20, 320, 180));
    desktop.screens.set({Screen{Rect(0, 0, 1100, 800), Rect(0, 0, 1100, 800)}});
    placement.save(Rect(30, 30, 320, 180));

    ASSERT_EQ(centres().size(), Placement::kMaximumSetups);
    EXPECT_TRUE(centres().count("0,0,1100,800"));
    EXPECT_TRUE(centres().count("0,0,1005,800"));
    EXPECT_TRUE(centres().count("0,0,1019,800"));
    EXPECT_TRUE(centres().count("0,0,1006,800"));
    EXPECT_FALSE(centres().count("0,0,1004,800"));
    EXPECT_FALSE(centres().count("0,0,1003,800"));
}

TEST_F(SetupMemoryTest, WhateverIsStoredIsReadSafelyAndRepairedByTheNextSave) {
    PlistDictionary many;
    for (int i = 0; i < 40; ++i) many["setup " + std::to_string(i)] = PlistArray{1.0 * i, 2.0};
    many[laptop] = PlistArray{300.0, 400.0};
    const struct {
        const char* what;
        PlistValue centres;
        PlistValue order;
        std::optional<Point> target;           // for the laptop alone
        std::vector<std::string> keptBesides;  // setups kept after the next save, besides the docked one
        std::size_t keptAfterSave;
    } cases[] = {
        {"a text", PlistValue("0,0,1440,900"), PlistArray{}, Point{100, 200}, {}, 1},
        {"an array", PlistArray{PlistArray{300.0, 400.0}}, PlistValue(7), Point{100, 200}, {}, 1},
        {"a corrupt entry",
         PlistDictionary{{laptop, PlistArray{"x", 1.0}}, {"other", 5}},
         PlistArray{},
         Point{100, 200},
         {},
         1},
        {"a short entry", PlistDictionary{{laptop, PlistArray{300.0}}}, PlistArray{laptop}, Point{100, 200}, {}, 1},
        {"a good entry beside bad ones",
         PlistDictionary{{laptop, PlistArray{"300", 400}}, {"b", true}},
         PlistArray{1, "b"},
         Point{140, 310},
         {laptop},
         2},
        // The order names "setup 3" first; the rest follow by name.
        {"forty setups",
         many,
         PlistArray{"setup 3", 4, "setup 3", "nowhere"},
         Point{140, 310},
         {"setup 3", laptop, "setup 0", "setup 1"},
         Placement::kMaximumSetups},
    };
    for (const auto& c : cases) {
        desktop.screens.set({kLaptop});
        defaults().setObject("lastCenter", PlistArray{260.0, 290.0});
        defaults().setObject("centersByDisplaySetup", c.centres);
        defaults().setObject("recentDisplaySetups", c.order);
        EXPECT_EQ(placement.recall({320, 180}, Placement::Scope::anySetup).origin, c.target) << c.what;

        desktop.screens.set({kLaptop, kMonitor});
        placement.save(Rect(2000, 300, 320, 180));
        const auto kept = centres();
        EXPECT_EQ(kept.size(), c.keptAfterSave) << c.what;
        EXPECT_EQ(kept.at(docked), PlistValue(PlistArray{2160.0, 390.0})) << c.what;
        for (const auto& k : c.keptBesides) EXPECT_TRUE(kept.count(k)) << c.what << ": " << k;
        const auto order = stored("recentDisplaySetups");
        ASSERT_TRUE(order && order->arrayValue()) << c.what;
        EXPECT_EQ(order->arrayValue()->size(), kept.size()) << c.what;
        EXPECT_EQ(order->arrayValue()->front(), PlistValue(docked)) << c.what;
    }
}

}  // namespace
