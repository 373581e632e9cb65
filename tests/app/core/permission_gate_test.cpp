#include "app/core/permission_gate.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/sim_desktop.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

class PermissionGateTest : public ::testing::Test {
protected:
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    PermissionGate permission{desktop.clock, desktop.accessibility};
};

TEST_F(PermissionGateTest, WaitersRunAtEachPollThatFindsItUntilTheyAreDone) {
    const double start = desktop.clock.now();
    std::vector<double> tries;
    int failuresLeft = 2;
    auto wait = permission.whenGranted([&] {
        tries.push_back(desktop.clock.now() - start);
        return failuresLeft-- == 0;
    });
    desktop.clock.advance(5);
    EXPECT_TRUE(tries.empty()) << "ran without the permission";
    desktop.accessibility.trusted = true;
    desktop.clock.advance(10);
    // From the first poll with the permission, every 2 s until the step is done.
    EXPECT_EQ(tries, (std::vector<double>{6, 8, 10}));
    // Nobody waits: the poll has stopped.
    EXPECT_EQ(desktop.clock.pendingCount(), 0u);
}

TEST_F(PermissionGateTest, AWaitThatEndsIsNeverRunAndEveryWaiterIsTold) {
    int first = 0, second = 0;
    auto ended = permission.whenGranted([&] { return ++first > 0; });
    auto kept = permission.whenGranted([&] { return ++second > 0; });
    ended.reset();
    desktop.accessibility.trusted = true;
    desktop.clock.advance(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(permission.granted());
}

}  // namespace
