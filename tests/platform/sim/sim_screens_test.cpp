#include "platform/sim/sim_screens.hpp"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

TEST(SimScreens, EveryStepOfAChangeSendsOneNoticeUntilTheSubscriptionEnds) {
    sim::SimClock clock;
    sim::SimScreens screens{clock};
    int notices = 0;
    auto subscription = screens.observeChanges([&] { ++notices; });
    const Screen monitor{Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1055)};
    screens.set({});
    screens.add(Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)});
    screens.add(monitor);
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(screens.screens().size(), 2u);
    subscription.reset();
    screens.set({monitor});
    EXPECT_EQ(notices, 3);
}

TEST(SimScreens, ThePointerIsReportedInScreenSpace) {
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    // Moves reach no window and no tap that does not ask for them.
    desktop.events.move(Point{700, 100});
    EXPECT_EQ(desktop.events.mouseLocation(), (Point{700, 800}));
    EXPECT_TRUE(desktop.events.received().empty());
    desktop.screens.set({Screen{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 743)}});
    EXPECT_EQ(desktop.events.mouseLocation(), (Point{700, 668}));
}

TEST(SimScreens, TheDisplayRefreshesSixtyTimesASecond) {
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    int frames = 0;
    const double start = desktop.clock.now();
    auto timer = desktop.screens.scheduleEveryRefresh([&](Timer&) { ++frames; });
    desktop.clock.advanceTo(start + 1.0 / 60);
    EXPECT_EQ(frames, 1);
    desktop.clock.advanceTo(start + 1.0 + 1e-6);
    EXPECT_EQ(frames, 60);
    timer->invalidate();
    desktop.clock.advance(1);
    EXPECT_EQ(frames, 60);
}
