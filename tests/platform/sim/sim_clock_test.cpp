#include "platform/sim/sim_clock.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using namespace floatmere;

TEST(SimClock, RunsWorkInDueOrderWithTiesInScheduleOrder) {
    sim::SimClock clock;
    const double t0 = clock.now();
    std::string order;
    clock.after(0.5, [&] { order += "b"; });
    clock.after(0.2, [&] { order += "a"; });
    clock.after(0.5, [&] { order += "c"; });
    clock.post([&] { order += "p"; });
    double seenAt = 0;
    clock.after(0.2, [&] { seenAt = clock.now(); });

    clock.advance(0.3);
    EXPECT_EQ(order, "pa");
    EXPECT_DOUBLE_EQ(seenAt, t0 + 0.2);  // the clock reads the due time while it runs
    EXPECT_DOUBLE_EQ(clock.now(), t0 + 0.3);
    clock.advance(1);
    EXPECT_EQ(order, "pabc");
}

TEST(SimClock, RepeatingTimersFireEachIntervalUntilInvalidated) {
    sim::SimClock clock;
    int fired = 0;
    auto timer = clock.scheduleRepeating(1.0, [&](Timer& t) {
        if (++fired == 3) t.invalidate();
    });
    clock.advance(0.999);
    EXPECT_EQ(fired, 0);
    clock.advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(SimClock, PostFromAnotherThreadRunsOnTheNextAdvance) {
    sim::SimClock clock;
    bool ran = false;
    std::thread([&] { clock.post([&] { ran = true; }); }).join();
    EXPECT_FALSE(ran);
    clock.runDue();
    EXPECT_TRUE(ran);
}

// What a timer's block holds may invalidate the timer again while the block
// is let go of (an owner stopping its timer in its destructor): the block is
// released once.
TEST(SimClock, InvalidationFromWhatTheBlockHoldsReleasesItOnce) {
    struct Owner {
        std::shared_ptr<Timer> timer;
        int* destroyed;
        ~Owner() {
            ++*destroyed;
            if (timer) timer->invalidate();
        }
    };
    for (const bool fromCancel : {false, true}) {
        SCOPED_TRACE(fromCancel ? "every timer stopped" : "the timer stopped from outside");
        sim::SimClock clock;
        int destroyed = 0;
        auto owner = std::make_shared<Owner>();
        owner->destroyed = &destroyed;
        auto timer = clock.scheduleRepeating(1.0, [owner](Timer&) {});
        owner->timer = timer;
        owner.reset();
        if (fromCancel)
            clock.cancelAll();
        else
            timer->invalidate();
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(timer->isValid());
    }
}

// At times where the interval is lost to rounding (due + interval == due),
// a repeating timer still moves on instead of falling due at once for ever.
TEST(SimClock, RepeatingTimerMovesOnWhereItsIntervalIsLostToRounding) {
    sim::SimClock clock(1e17);
    int fired = 0;
    const auto timer = clock.scheduleRepeating(1.0 / 120, [&](Timer&) { ++fired; });
    clock.runDue();
    clock.advance(100);
    EXPECT_GT(fired, 0);
    EXPECT_LE(fired, 8);  // one firing for each representable time up to then
    timer->invalidate();
}

TEST(SimClock, AdvancingToAMomentAlreadyPastRunsWhatIsDueWithoutTurningBack) {
    sim::SimClock clock;
    const double t0 = clock.now();
    std::string order;
    clock.after(0.002, [&] { order += "a"; });
    clock.after(0.004, [&] { order += "b"; });
    clock.busy(0.005);  // the main thread held past both
    clock.advanceTo(t0 + 0.003);
    EXPECT_EQ(order, "a");
    EXPECT_EQ(clock.now(), t0 + 0.005);
    clock.advanceTo(t0 + 0.010);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(clock.now(), t0 + 0.010);
}
