// The opening glide, driven tick by tick on virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/core/log_format.hpp"
#include "app/pip/easing.hpp"
#include "tests/app/pip/watcher_fixture.hpp"

using namespace floatmere;
using namespace floatmere::testing;

namespace {

const Rect kFinal(1200, 700, 480, 270);
const Point kTarget{40, 60};
const std::string kOpeningDone = "opening done after ";

class OpeningAnimationTest : public PiPDesktopTest {
protected:
    // Opens a window shown `shownOffset` away from its final frame and starts
    // gliding it; the timer's ticks then come every 1/120 s from now.
    int animate(Point shownOffset, Point target = kTarget, bool soft = true, const Rect& final = kFinal) {
        const int window = open(final, shownOffset);
        started = desktop.clock.now();
        animateOpening(window, final, target, soft);
        return window;
    }
    // Runs the clock to half a tick after tick n of the animation.
    void untilTick(double n) { desktop.clock.advance(started + (n + 0.5) * kTick - desktop.clock.now()); }

    std::vector<std::string> animationLines() {
        std::vector<std::string> lines;
        for (const auto& line : logLines())
            if (line.starts_with("opening")) lines.push_back(line);
        return lines;
    }

    double started = 0;
};

TEST_F(OpeningAnimationTest, TakesOverWithoutAJumpAndEndsExactlyOnTheTarget) {
    for (const bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "soft" : "spring");
        accessibility.writes.clear();
        const int window = animate({-300, -200}, kTarget, soft);
        desktop.clock.advance(2);

        const auto writes = writesTo(window);
        ASSERT_GE(writes.size(), 3u);
        // The first write puts the window where its accessibility frame already is.
        EXPECT_EQ(writes.front().position, kFinal.origin);
        EXPECT_NEAR(writes.front().time, started + kTick, 1e-5);
        EXPECT_EQ(writes.back().position, kTarget);
        EXPECT_EQ(frameOf(window), Rect(40, 60, 480, 270));
        EXPECT_EQ(windows.lastOwnMove(element(window)), writes.back().time);

        // Soft: the first tick 0.9 s after the take-over. Spring: the first
        // tick at which the ratio is down to 0.01 (0.43058 s).
        const double took = writes.front().time;
        const double lasted = writes.back().time - took;
        const double ends = soft ? 0.9 : 0.43058;
        EXPECT_GE(lasted, ends - 1e-6);
        EXPECT_LT(lasted, ends + kTick + 1e-5);
        const double beforeLast = writes[writes.size() - 2].time - took;
        EXPECT_TRUE(Easing::goesOn(beforeLast, soft));

        // Every glide tick writes once, the last one the target.
        const auto lines = animationLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string("opening: final (1200.0, 700.0, 480.0, 270.0), target (40.0, 60.0), soft ") +
                                (soft ? "true" : "false"));
        EXPECT_EQ(lines[1],
                  "opening: took over at (900.0, 500.0, 480.0, 270.0), offset (-300.0, -200.0), after 1 ticks");
        EXPECT_EQ(lines[2], kOpeningDone + std::to_string(writes.size()) + " ticks at (40.0, 60.0, 480.0, 270.0)");

        std::filesystem::remove(log.url());
        desktop.agent.close(window);
    }
}

TEST_F(OpeningAnimationTest, RemainingShareAtPoint3SecondsFollowsTheChosenCurve) {
    const struct {
        bool soft;
        double remaining;
    } cases[] = {{true, 0.19753086}, {false, 0.0527677}};
    const Point start{900 + 240, 500 + 135}, offset{-300, -200}, targetCenter{40 + 240, 60 + 135};
    for (const auto& c : cases) {
        accessibility.writes.clear();
        const int window = animate(offset, kTarget, c.soft);
        desktop.clock.advance(2);
        const auto writes = writesTo(window);
        ASSERT_FALSE(writes.empty());
        const double took = writes.front().time;
        const auto at = std::find_if(writes.begin(), writes.end(),
                                     [&](const auto& w) { return std::abs(w.time - took - 0.3) < 1e-4; });
        ASSERT_NE(at, writes.end());
        // The offset decays along the spring whichever curve the glide takes.
        const double s = 0.0527677;
        const double x = start.x + (1 - c.remaining) * (targetCenter.x - start.x) - s * offset.x - 240;
        const double y = start.y + (1 - c.remaining) * (targetCenter.y - start.y) - s * offset.y - 135;
        EXPECT_NEAR(at->position.x, x, 0.01) << "soft " << c.soft;
        EXPECT_NEAR(at->position.y, y, 0.01) << "soft " << c.soft;
        desktop.agent.close(window);
    }
}

TEST_F(OpeningAnimationTest, LateTicksStillEndPoint9SecondsAfterTheTakeOver) {
    // A busy main thread: 40 ms of work every 50 ms.
    const auto busy = desktop.clock.scheduleRepeating(0.05, [this](Timer&) { desktop.clock.busy(0.04); });
    const int window = animate({-300, -200});
    desktop.clock.advance(2);
    busy->invalidate();

    const auto writes = writesTo(window);
    ASSERT_GE(writes.size(), 3u);
    double longestGap = 0;
    for (size_t i = 1; i < writes.size(); ++i) longestGap = std::max(longestGap, writes[i].time - writes[i - 1].time);
    EXPECT_GT(longestGap, 3 * kTick);

    const double lasted = writes.back().time - writes.front().time;
    EXPECT_GE(lasted, 0.9 - 1e-6);
    EXPECT_LT(lasted, 0.9 + 0.05);
    EXPECT_EQ(writes.back().position, kTarget);
    // Far fewer than the 108 ticks of an idle main thread.
    EXPECT_LT(writes.size(), 60u);
}

TEST_F(OpeningAnimationTest, Tick241PutsTheWindowOnTheTargetAtOnce) {
    desktop.windowServer.unavailable = true;
    const int window = animate({-300, -200});
    untilTick(179);
    EXPECT_TRUE(writesTo(window).empty());
    desktop.windowServer.unavailable = false;
    desktop.clock.advance(2);

    const auto writes = writesTo(window);
    ASSERT_EQ(writes.size(), 62u);  // glide ticks 180 to 241, the last one the target
    EXPECT_NE(writes[60].position, kTarget);
    EXPECT_EQ(writes[61].position, kTarget);
    EXPECT_EQ(frameOf(window).origin, kTarget);
    const auto lines = animationLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "opening: took over at (900.0, 500.0, 480.0, 270.0), offset (-300.0, -200.0), after 180 ticks");
    EXPECT_EQ(lines[2], "opening done after 241 ticks at (40.0, 60.0, 480.0, 270.0)");
}

TEST_F(OpeningAnimationTest, GivesUpWhenTheWindowIsNotShownWithin180Ticks) {
    desktop.windowServer.unavailable = true;
    const int window = animate({-300, -200});
    untilTick(179);
    EXPECT_TRUE(gliding());
    untilTick(180);
    EXPECT_FALSE(gliding());
    desktop.windowServer.unavailable = false;
    desktop.clock.advance(2);

    EXPECT_TRUE(writesTo(window).empty());
    EXPECT_EQ(frameOf(window), kFinal);
    const auto lines = animationLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "opening given up after 180 ticks: the window server does not show the window");
}

TEST_F(OpeningAnimationTest, TakeOverWaitsForTheShownWindowToMoveTwoPointsButAtMostTenTicks) {
    const struct {
        Point offset;
        int hiddenUntil;  // the window server shows no window of the agent before this tick
        int movesAt;      // the shown window leaves the final frame on this tick
        int tookOverAt;
        const char* line;
    } cases[] = {
        {{2, 0}, 0, 1, 1, "opening: took over at (1202.0, 700.0, 480.0, 270.0), offset (2.0, 0.0), after 1 ticks"},
        {{0, -2}, 0, 1, 1, "opening: took over at (1200.0, 698.0, 480.0, 270.0), offset (0.0, -2.0), after 1 ticks"},
        {{-40, 30},
         0,
         5,
         5,
         "opening: took over at (1160.0, 730.0, 480.0, 270.0), offset (-40.0, 30.0), after 5 ticks"},
        {{1.5, -1.5},
         0,
         1,
         10,
         "opening: took over at (1201.5, 698.5, 480.0, 270.0), offset (1.5, -1.5), after 10 ticks"},
        {{0, 0}, 12, 1, 12, "opening: took over at (1200.0, 700.0, 480.0, 270.0), offset (0.0, 0.0), after 12 ticks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove(log.url());
        accessibility.writes.clear();
        desktop.windowServer.unavailable = c.hiddenUntil > 0;
        const int window = animate(c.movesAt > 1 ? Point{} : c.offset);
        if (c.movesAt > 1) {
            untilTick(c.movesAt - 1);
            desktop.agent.window(window)->delta = Rect(c.offset.x, c.offset.y, 0, 0);
        }
        if (c.hiddenUntil > 0) {
            untilTick(c.hiddenUntil - 1);
            desktop.windowServer.unavailable = false;
        }
        untilTick(c.tookOverAt);

        const auto writes = writesTo(window);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_NEAR(writes[0].time, started + c.tookOverAt * kTick, 1e-5);
        EXPECT_EQ(writes[0].position, kFinal.origin);
        const auto lines = animationLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.line);
        desktop.agent.close(window);
        desktop.clock.advance(kTick);
    }
}

TEST_F(OpeningAnimationTest, NothingToDoWritesNothing) {
    const struct {
        Point offset;
        Point target;
        bool nothingToDo;
    } cases[] = {
        {{1.5, 1.5}, {1203, 703}, true},   // start centre 2.1 from the target centre
        {{1.5, 1.5}, {1200, 700}, true},   // target is the window's own position
        {{1.5, 1.5}, {1210, 700}, false},  // target centre 8.6 away
        {{8, 0}, {1208, 700}, false},      // offset 8: not shorter than 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LogFormat::point(c.offset) + " to " + LogFormat::point(c.target));
        std::filesystem::remove(log.url());
        accessibility.writes.clear();
        const int window = animate(c.offset, c.target);
        desktop.clock.advance(2);

        const auto lines = animationLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_FALSE(gliding());
        if (c.nothingToDo) {
            EXPECT_EQ(lines[2], "opening: nothing to do");
            EXPECT_TRUE(accessibility.writes.empty());
            EXPECT_EQ(windows.lastOwnMove(element(window)), kDistantPast);
            EXPECT_EQ(frameOf(window), kFinal);
        } else {
            EXPECT_TRUE(lines[2].starts_with(kOpeningDone));
            EXPECT_EQ(frameOf(window).origin, c.target);
        }
        desktop.agent.close(window);
    }
}

TEST_F(OpeningAnimationTest, WidthChangeOfTenPercentAbortsTheGlide) {
    const struct {
        double width;
        bool aborts;
    } cases[] = {{432, true}, {528, true}, {433, false}, {527, false}, {480, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        std::filesystem::remove(log.url());
        accessibility.writes.clear();
        // The agent's resizes are heard through its observer.
        const int window = animate({-300, -200});
        ASSERT_TRUE(windows.observe(*desktop.agent.pid()));
        untilTick(3);
        desktop.agent.resize(window, {c.width, 270});
        desktop.clock.advance(2);

        const auto writes = writesTo(window);
        const auto lines = animationLines();
        ASSERT_EQ(lines.size(), 3u);
        if (c.aborts) {
            EXPECT_EQ(lines[2], "opening aborted after 3 ticks: window closed or resized");
            EXPECT_EQ(writes.size(), 3u);
            EXPECT_NE(frameOf(window).origin, kTarget);
        } else {
            EXPECT_TRUE(lines[2].starts_with(kOpeningDone));
            EXPECT_EQ(writes.back().position, kTarget);
        }
        desktop.agent.close(window);
    }
}

TEST_F(OpeningAnimationTest, ClosedWindowAbortsAndTheTargetIsNeverWritten) {
    const int window = animate({-300, -200});
    untilTick(3);
    desktop.agent.close(window);
    desktop.clock.advance(2);
    // The fourth finds it gone.
    EXPECT_EQ(writesTo(window).size(), 4u);
    const auto lines = animationLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "opening aborted after 4 ticks: window closed or resized");
    EXPECT_FALSE(gliding());
}

TEST_F(OpeningAnimationTest, ASecondOpeningStopsTheFirstSilently) {
    const int first = animate({-300, -200});
    untilTick(5);
    const double secondStarted = desktop.clock.now();
    const int second = animate({-100, 0}, {500, 100}, true, Rect(600, 300, 560, 315));
    desktop.clock.advance(2);

    const auto firstWrites = writesTo(first);
    ASSERT_EQ(firstWrites.size(), 5u);
    EXPECT_LT(firstWrites.back().time, secondStarted);
    EXPECT_NE(frameOf(first).origin, kTarget);
    EXPECT_EQ(frameOf(second).origin, (Point{500, 100}));

    const auto lines = animationLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "opening: final (600.0, 300.0, 560.0, 315.0), target (500.0, 100.0), soft true");
    EXPECT_EQ(lines[3], "opening: took over at (500.0, 300.0, 560.0, 315.0), offset (-100.0, 0.0), after 1 ticks");
    EXPECT_TRUE(lines[4].starts_with(kOpeningDone));
}

TEST_F(OpeningAnimationTest, PositionsThatCannotBeMadeAreSkippedButStillStamped) {
    desktop.accessibility.pointValuesFail = true;
    const int window = animate({-300, -200});
    desktop.clock.advance(2);
    EXPECT_TRUE(accessibility.writes.empty());
    EXPECT_GT(windows.lastOwnMove(element(window)), started + 0.9);
    const auto lines = animationLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[2].ends_with(" ticks at (1200.0, 700.0, 480.0, 270.0)")) << lines[2];
    EXPECT_EQ(frameOf(window), kFinal);
}

}  // namespace
