// The simulated agent's windows through accessibility: sizes and whether the
// agent takes them; the timing of calls that reach a slow agent, on the main
// thread and from a background queue.
#include "platform/sim/sim_accessibility.hpp"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

TEST(SimAccessibilitySizeTest, SizeWritesAsTheAgentTakesThem) {
    using Sizes = sim::SimAgent::Sizes;
    const struct {
        Sizes sizes;
        bool settable;
        AXError written;
        Size after;
    } cases[] = {
        {Sizes::free, true, AXError::success, {640, 360}},
        // Says it can be set, then refuses: as some applications do.
        {Sizes::fixed, true, AXError::attributeUnsupported, {320, 180}},
        {Sizes::declaredFixed, false, AXError::attributeUnsupported, {320, 180}},
    };
    // A real refusal, not the answer of an agent too busy to take the size
    // (cannot complete), which a glide tries again.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sizes));
        test::TempHome home;
        sim::SimDesktop desktop{home.str()};
        desktop.accessibility.trusted = true;
        desktop.agent.sizes = c.sizes;
        const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
        const auto element = desktop.accessibility.windowElement(n);

        const auto settable = desktop.accessibility.isSizeSettable(element);
        EXPECT_EQ(settable.status, AXError::success);
        EXPECT_EQ(settable.value, c.settable);

        EXPECT_EQ(desktop.accessibility.setSize(element, {640, 360}), c.written);
        // The top-left corner stays; every call crossed to the agent.
        EXPECT_EQ(desktop.agent.window(n)->frame, Rect(Point{100, 100}, c.after));
        EXPECT_EQ(desktop.calls(), (sim::SimDesktop::Calls{1, 1, 0, 0, 0}));
    }
}

TEST(SimAccessibilitySizeTest, SizesNoWindowCanHaveAndOtherElementsAreRefused) {
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    desktop.accessibility.trusted = true;
    const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
    auto& ax = desktop.accessibility;
    const auto window = ax.windowElement(n);
    EXPECT_EQ(ax.setSize(window, {0, 180}), AXError::illegalArgument);
    const auto app = ax.applicationElement(*desktop.agent.pid());
    EXPECT_EQ(ax.setSize(app, {640, 360}), AXError::attributeUnsupported);
    EXPECT_EQ(ax.isSizeSettable(app).status, AXError::attributeUnsupported);
    desktop.agent.close(n);
    EXPECT_EQ(ax.isSizeSettable(window).status, AXError::invalidUIElement);
    EXPECT_EQ(desktop.agent.window(n)->frame, Rect(100, 100, 320, 180));
    // A value that cannot be made asks nothing of the agent.
    ax.sizeValuesFail = true;
    const auto before = desktop.calls();
    EXPECT_EQ(ax.setSize(window, {640, 360}), AXError::illegalArgument);
    EXPECT_EQ(desktop.calls() - before, (sim::SimDesktop::Calls{}));
    ax.trusted = false;
    EXPECT_EQ(ax.isSizeSettable(window).status, AXError::apiDisabled);
}

void ignore(AXObserver&, const AXElementRef&, WindowNotification, void*) {}

class SimAccessibilityTest : public ::testing::Test {
protected:
    SimAccessibilityTest() {
        desktop.accessibility.trusted = true;
        window = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
        element = desktop.accessibility.windowElement(window);
        desktop.clock.runDue();
    }

    static Point at(double x) { return {x, 100}; }
    double x() const { return desktop.agent.window(window)->frame.minX(); }

    // Declared before the desktop, whose initializer needs its path. Members are destroyed in
    // reverse order, so the home also outlasts the desktop.
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    int window = 0;
    AXElementRef element;
};

TEST_F(SimAccessibilityTest, ACallThatReachesASlowAgentHoldsTheMainThread) {
    desktop.agent.latency = 0.005;
    auto& ax = desktop.accessibility;
    const struct {
        const char* call;
        std::function<void()> make;
        double takes;
    } cases[] = {
        {"a read", [&] { ax.size(element); }, 0.005},
        {"a read of its window list", [&] { ax.windows(ax.applicationElement(412)); }, 0.005},
        {"a write", [&] { ax.setPosition(element, at(120)); }, 0.005},
        {"an observer registration",
         [&] {
             AXError status = AXError::failure;
             auto observer = ax.createObserver(412, &ignore, status);
             observer->observe(ax.applicationElement(412), WindowNotification::moved, nullptr);
         },
         0.005},
        {"a read of another process", [&] { ax.windows(ax.applicationElement(97)); }, 0},
        {"a value that cannot be made",
         [&] {
             ax.pointValuesFail = true;
             ax.setPosition(element, at(130));
             ax.pointValuesFail = false;
         },
         0},
    };
    for (const auto& c : cases) {
        bool ran = false;
        desktop.clock.after(0.001, [&] { ran = true; });
        const double start = desktop.clock.now();
        c.make();
        EXPECT_NEAR(desktop.clock.now() - start, c.takes, 1e-6) << c.call;
        // What fell due meanwhile runs once the call has returned.
        EXPECT_FALSE(ran && c.takes > 0) << c.call;
        desktop.clock.advance(0.001);
        EXPECT_TRUE(ran) << c.call;
    }
    // Without the permission a call fails at once.
    ax.trusted = false;
    const double start = desktop.clock.now();
    ax.size(element);
    EXPECT_EQ(desktop.clock.now(), start);
}

TEST_F(SimAccessibilityTest, BackgroundWritesAreMadeAfterTheCallerGoesOnAndTheLatestWins) {
    desktop.agent.latency = 0.005;
    const double start = desktop.clock.now();
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(110)), nullptr);
    EXPECT_EQ(desktop.clock.now(), start);
    EXPECT_EQ(desktop.accessibility.writes, 0);
    desktop.clock.runDue();  // the queue makes the call; it returns 5 ms later
    EXPECT_EQ(desktop.accessibility.writes, 1);
    EXPECT_EQ(x(), 100);
    // Asked meanwhile: each replaces the one waiting.
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(120)), nullptr);
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(130)), nullptr);
    desktop.clock.advance(0.005);
    EXPECT_EQ(x(), 110);
    EXPECT_EQ(desktop.accessibility.writes, 2);
    desktop.clock.advance(0.005);
    EXPECT_EQ(x(), 130);
    EXPECT_EQ(desktop.accessibility.writes, 2);
    EXPECT_EQ(desktop.accessibility.positionWrites, 2);
    // The main thread never waited.
    EXPECT_NEAR(desktop.clock.now(), start + 0.010, 1e-6);
}

TEST_F(SimAccessibilityTest, ABackgroundReadComesAfterTheMovesAskedBeforeAndAnswersOnTheMainQueue) {
    desktop.agent.latency = 0.005;
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(110)), nullptr);
    desktop.clock.runDue();
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(120)), nullptr);
    std::optional<Point> answered;
    const double asked = desktop.clock.now();
    desktop.accessibility.readFrameInBackground(element, [&](AXAnswer<Point> position, AXAnswer<Size> size) {
        EXPECT_EQ(size.status, AXError::success);
        answered = position.value;
    });
    // The main thread goes on at once.
    EXPECT_EQ(desktop.clock.now(), asked);
    desktop.clock.advance(0.019);
    EXPECT_FALSE(answered);
    // Both writes (5 ms each), then both reads (10 ms).
    desktop.clock.advance(0.002);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->x, 120);
    EXPECT_EQ(desktop.accessibility.reads, 2);
}

TEST_F(SimAccessibilityTest, AFrameWriteIsTwoCallsInItsOrderEachStatusTold) {
    desktop.agent.latency = 0.005;
    const auto& path = desktop.agent.window(window)->path;
    for (const bool sizeFirst : {false, true}) {
        SCOPED_TRACE(sizeFirst);
        std::optional<BackgroundWriteResult> told;
        const Size size = sizeFirst ? Size{240, 135} : Size{480, 270};
        const double to = sizeFirst ? 250 : 200;
        desktop.accessibility.writeInBackground(element, BackgroundWrite(at(to), size, sizeFirst),
                                                [&](BackgroundWriteResult r) { told = r; });
        desktop.clock.advance(0.006);
        // The first call has returned: the frame between the two is shown.
        const Rect between = path.back();
        EXPECT_EQ(between.origin.x == to, !sizeFirst);
        EXPECT_EQ(between.size == size, sizeFirst);
        EXPECT_FALSE(told);
        desktop.clock.advance(0.005);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->position, AXError::success);
        EXPECT_EQ(told->size, AXError::success);
        EXPECT_EQ(desktop.agent.window(window)->frame, Rect(at(to), size));
    }
    // A refused size is told as such; the move is made all the same.
    desktop.agent.sizes = sim::SimAgent::Sizes::fixed;
    std::optional<BackgroundWriteResult> told;
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(300), Size{320, 180}),
                                            [&](BackgroundWriteResult r) { told = r; });
    desktop.clock.advance(0.02);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->size, AXError::attributeUnsupported);
    EXPECT_EQ(x(), 300);
}

TEST_F(SimAccessibilityTest, AMainThreadCallWaitsForTheWritersCallAndAWithdrawnWriteIsNotMade) {
    desktop.agent.latency = 0.005;
    bool told = false;
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(200), Size{480, 270}),
                                            [&](BackgroundWriteResult) { told = true; });
    desktop.clock.runDue();  // the move is under way, the size waits behind it
    desktop.accessibility.writeInBackground(element, BackgroundWrite(at(300)),
                                            [&](BackgroundWriteResult) { told = true; });
    // Withdrawn: neither the size after the move under way nor the waiting
    // move is made, nor told.
    desktop.accessibility.withdrawInBackground(element);
    // The agent answers in order: the read sees the move under way made.
    const double asked = desktop.clock.now();
    const auto position = desktop.accessibility.position(element);
    EXPECT_EQ(position->x, 200);
    EXPECT_NEAR(desktop.clock.now() - asked, 0.010, 1e-6);
    desktop.clock.advance(0.1);
    EXPECT_EQ(desktop.agent.window(window)->frame, Rect(at(200), Size{320, 180}));
    EXPECT_FALSE(told);
}

}  // namespace
