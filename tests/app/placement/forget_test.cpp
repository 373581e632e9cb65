#include <gtest/gtest.h>

#include "tests/app/placement/placement_fixture.hpp"

using namespace floatmere;
using namespace floatmere::test;

namespace {

class ForgetTest : public PlacementFixture {
protected:
    // Both setups keep a centre and a size, the laptop's most recent; the
    // last place and size are the laptop's.
    void keepBoth() {
        desktop.screens.set({kLaptop, kMonitor});
        placement.saveWithSize(Rect(1600, 100, 480, 270));
        desktop.screens.set({kLaptop});
        placement.saveWithSize(Rect(100, 100, 320, 180));
    }
};

TEST_F(ForgetTest, ThisSetupLosesItsOwnEntriesAndTheLastPlaceStays) {
    keepBoth();
    const auto forgotten = placement.forget(Placement::Scope::thisSetup);
    EXPECT_EQ(forgotten.setup, laptop);
    EXPECT_EQ(forgotten.setupCenters, 1u);
    EXPECT_EQ(forgotten.setupSizes, 1u);
    EXPECT_FALSE(forgotten.lastCenter);
    EXPECT_FALSE(forgotten.lastSize);
    EXPECT_EQ(dictionary("centersByDisplaySetup").count(laptop), 0u);
    EXPECT_EQ(dictionary("centersByDisplaySetup").count(docked), 1u);
    EXPECT_EQ(dictionary("sizesByDisplaySetup").count(laptop), 0u);
    EXPECT_EQ(*stored("recentDisplaySetups"), PlistValue(PlistArray{PlistValue(docked)}));
    EXPECT_TRUE(stored("lastCenter"));
    EXPECT_TRUE(stored("lastSize"));
    // What this setup draws on now is the last place on any setup.
    EXPECT_FALSE(placement.recall({320, 180}, Placement::Scope::thisSetup).origin);
    EXPECT_TRUE(placement.recall({320, 180}, Placement::Scope::anySetup).origin);
}

TEST_F(ForgetTest, TheLastSetupForgottenTakesItsKeysAlong) {
    desktop.screens.set({kLaptop});
    placement.saveWithSize(Rect(100, 100, 320, 180));
    placement.forget(Placement::Scope::thisSetup);
    for (const char* key : {"centersByDisplaySetup", "sizesByDisplaySetup", "recentDisplaySetups"})
        EXPECT_FALSE(stored(key)) << key;
    // Forgetting again finds nothing.
    const auto again = placement.forget(Placement::Scope::thisSetup);
    EXPECT_EQ(again.setupCenters + again.setupSizes, 0u);
}

TEST_F(ForgetTest, AllLeavesNothingAndCountsWhatWent) {
    keepBoth();
    const auto forgotten = placement.forget(Placement::Scope::anySetup);
    EXPECT_TRUE(forgotten.lastCenter);
    EXPECT_TRUE(forgotten.lastSize);
    EXPECT_EQ(forgotten.setupCenters, 2u);
    EXPECT_EQ(forgotten.setupSizes, 2u);
    EXPECT_TRUE(desktop.preferences.standardDomain().all().empty());
    // A drag afterwards keeps the centre alone, as before any resize.
    placement.save(Rect(100, 100, 320, 180));
    EXPECT_FALSE(stored("lastSize"));
}

TEST_F(ForgetTest, WithoutDisplaysThisSetupIsNone) {
    keepBoth();
    desktop.screens.set({});
    const auto forgotten = placement.forget(Placement::Scope::thisSetup);
    EXPECT_TRUE(forgotten.setup.empty());
    EXPECT_EQ(dictionary("centersByDisplaySetup").size(), 2u);
}

}  // namespace
