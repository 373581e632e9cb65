// A glide that also gives the window a remembered size: position and size
// along the same curve, the exact frame at the end, and an agent that will
// not take sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/pip/easing.hpp"
#include "tests/app/pip/watcher_fixture.hpp"

using namespace floatmere;
using namespace floatmere::testing;

namespace {

const Rect kFinal(1200, 700, 480, 270);
const Rect kSized(40, 60, 960, 540);
// Where the window goes at its own size: centred where the sized frame is.
const Point kOwnTarget{280, 195};
const Point kShownOffset{-300, -200};

class SizedGlideTest : public PiPDesktopTest {
protected:
    int animate(bool soft = true, const Rect& sized = kSized) {
        const int window = open(kFinal, kShownOffset);
        animateOpening(window, kFinal, kOwnTarget, soft, sized);
        return window;
    }
    std::vector<SizeWrite> sizeWritesTo(int window) const {
        std::vector<SizeWrite> list;
        for (const auto& w : accessibility.sizeWrites)
            if (w.window == window) list.push_back(w);
        return list;
    }
    std::vector<std::string> linesWith(const std::string& text) {
        std::vector<std::string> lines;
        for (const auto& line : logLines())
            if (line.find(text) != std::string::npos) lines.push_back(line);
        return lines;
    }
};

TEST_F(SizedGlideTest, PositionAndSizeGlideTogetherAndEndExactlyOnTheFrame) {
    for (const bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "soft" : "spring");
        const int window = animate(soft);
        desktop.clock.advance(2);
        EXPECT_EQ(frameOf(window), kSized);

        const auto moves = writesTo(window);
        const auto sizes = sizeWritesTo(window);
        ASSERT_GE(sizes.size(), 3u);
        // The take-over writes the position alone (the size is still the
        // window's own); every later tick writes the position, then the
        // larger size, so that the frame between the two is the smaller one.
        ASSERT_EQ(moves.size(), sizes.size() + 1);
        const double took = moves.front().time;
        EXPECT_EQ(moves.front().position, kFinal.origin);
        const Point start = kFinal.center() + kShownOffset;
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
            SCOPED_TRACE(i);
            const double elapsed = sizes[i].time - took;
            EXPECT_EQ(moves[i + 1].time, sizes[i].time);
            const Size size = Easing::size(kFinal.size, kSized.size, elapsed, soft);
            EXPECT_EQ(sizes[i].size, size);
            // The centre is where the curve puts it, whatever the size.
            const Point centre = Easing::center(start, kSized.center(), kShownOffset, elapsed, soft);
            EXPECT_NEAR(moves[i + 1].position.x + size.width / 2, centre.x, 1e-9);
            EXPECT_NEAR(moves[i + 1].position.y + size.height / 2, centre.y, 1e-9);
            if (i > 0) {
                EXPECT_GT(sizes[i].size.width, sizes[i - 1].size.width);
            }
        }
        EXPECT_EQ(sizes.back().size, kSized.size);
        EXPECT_EQ(moves.back().position, kSized.origin);

        // Once the last step is made, what the window became is read back.
        const auto lines = logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(linesWith("opening: final").at(0),
                  std::string("opening: final (1200.0, 700.0, 480.0, 270.0), target (40.0, 60.0), soft ") +
                      (soft ? "true" : "false") + ", size (960.0, 540.0)");
        EXPECT_EQ(lines.back(),
                  "opening done after " + std::to_string(moves.size()) + " ticks at (40.0, 60.0, 960.0, 540.0)");

        std::filesystem::remove(log.url());
        accessibility.writes.clear();
        accessibility.sizeWrites.clear();
        desktop.agent.close(window);
    }
}

TEST_F(SizedGlideTest, TheFramesShownStayOnThePath) {
    // Growing on its way up and to the left, with an agent that answers at
    // once: both writes of a step land together, and only the step is
    // shown. No zigzag: the centre only ever goes the glide's way.
    const int window = animate();
    desktop.clock.advance(2);
    EXPECT_EQ(frameOf(window), kSized);
    const auto& path = desktop.agent.window(window)->path;
    ASSERT_GT(path.size(), 20u);
    for (std::size_t i = 1; i < path.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(path[i].midX(), path[i - 1].midX());
        EXPECT_LE(path[i].midY(), path[i - 1].midY());
        EXPECT_GE(path[i].width(), path[i - 1].width());
    }
}

TEST(SizedGlideOrderTest, TheSmallerSizeIsWrittenBetween) {
    // Growing: the move first, so the frame between is the smaller one at
    // the larger one's corner, inside it; shrinking: the size first, inside
    // the frame before.
    const struct {
        Size from, to;
        bool sizeFirst;
    } cases[] = {
        {{320, 180}, {480, 270}, false},
        {{480, 270}, {320, 180}, true},
        {{480, 270}, {480, 270}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PiPGlide::sizeFirst(c.from, c.to), c.sizeFirst) << c.to.width;
}

TEST_F(SizedGlideTest, AnAgentThatWillNotTakeTheSizeGetsThePositionGlideAndOneLogLine) {
    const struct {
        const char* what;
        sim::SimAgent::Sizes sizes;
        std::size_t sizeWritesAsked;
    } cases[] = {
        {"it says so when asked", sim::SimAgent::Sizes::declaredFixed, 0},
        {"its first size write fails", sim::SimAgent::Sizes::fixed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.agent.sizes = c.sizes;
        const int window = animate();
        desktop.clock.advance(2);
        EXPECT_EQ(frameOf(window), Rect(kOwnTarget, kFinal.size));
        EXPECT_EQ(writesTo(window).back().position, kOwnTarget);
        EXPECT_EQ(sizeWritesTo(window).size(), c.sizeWritesAsked);
        EXPECT_EQ(
            linesWith("could not be set"),
            std::vector<std::string>{"opening: size (960.0, 540.0) could not be set, the window keeps (480.0, 270.0)"});
        EXPECT_EQ(logLines().back().substr(logLines().back().find(" ticks at ")),
                  " ticks at (280.0, 195.0, 480.0, 270.0)");

        // Final for that window: even an agent that would take sizes now is
        // not asked again, nor is it said again.
        desktop.agent.sizes = sim::SimAgent::Sizes::free;
        animateOpening(window, frameOf(window), {100, 100}, true, Rect(100, 100, 960, 540));
        desktop.clock.advance(2);
        EXPECT_EQ(frameOf(window), Rect(100, 100, 480, 270));
        EXPECT_EQ(sizeWritesTo(window).size(), c.sizeWritesAsked);
        EXPECT_EQ(linesWith("could not be set").size(), 1u);

        // Another window is asked afresh, and the first one's answer outlasts it.
        const int next = animate();
        desktop.clock.advance(2);
        EXPECT_EQ(frameOf(next), kSized);
        animateOpening(window, frameOf(window), {200, 200}, true, Rect(200, 200, 960, 540));
        desktop.clock.advance(2);
        EXPECT_EQ(frameOf(window), Rect(200, 200, 480, 270));
        EXPECT_EQ(sizeWritesTo(window).size(), c.sizeWritesAsked);
        EXPECT_EQ(linesWith("could not be set").size(), 1u);

        std::filesystem::remove(log.url());
        desktop.agent.close(window);
        desktop.agent.close(next);
    }
}

TEST_F(SizedGlideTest, TheSameWindowIsOneWithinTenPercentOfTheWidthsItGlidesThrough) {
    const struct {
        double width;
        bool lost;
    } cases[] = {
        {432, true}, {433, false}, {700, false}, {1055, false}, {1056, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Shown on its final frame, it waits ten ticks to be taken over, and
        // each of them looks at its width.
        const int window = open(kFinal);
        animateOpening(window, kFinal, kOwnTarget, false, kSized);
        const double started = desktop.clock.now();
        desktop.clock.advance(3.5 * kTick);
        ASSERT_TRUE(gliding());
        desktop.agent.resize(window, {c.width, c.width * 0.5625});
        desktop.clock.advance(started + 4.5 * kTick - desktop.clock.now());
        EXPECT_EQ(gliding(), !c.lost);
        EXPECT_EQ(linesWith("opening aborted after 4 ticks").size(), c.lost ? 1u : 0u);
        desktop.clock.advance(2);
        std::filesystem::remove(log.url());
        desktop.agent.close(window);
    }
}

TEST_F(SizedGlideTest, ASizedFrameOfTheWindowsOwnSizeIsAPlainGlide) {
    const int reads = desktop.accessibility.reads;
    const int window = animate(true, Rect(kOwnTarget, kFinal.size));
    desktop.clock.advance(2);
    EXPECT_EQ(frameOf(window), Rect(kOwnTarget, kFinal.size));
    EXPECT_TRUE(sizeWritesTo(window).empty());
    // Nobody asked whether the size can be set: the frame read once before
    // the take-over, and once at the end.
    EXPECT_EQ(desktop.accessibility.reads - reads, 4);
}

}  // namespace

TEST_F(SizedGlideTest, ASizeWriteTheAgentWasTooBusyForIsTriedAgainOnTheNextTick) {
    // The first two on the way: the steps after them ask for the size the
    // curve has reached by then, and the glide still ends on the frame.
    const int window = animate();
    desktop.accessibility.sizeWritesBusy = 2;
    desktop.clock.advance(2);
    EXPECT_EQ(frameOf(window), kSized);
    EXPECT_TRUE(linesWith("could not be set").empty());
    const auto sizes = sizeWritesTo(window);
    const auto moves = writesTo(window);
    ASSERT_GE(sizes.size(), 5u);
    for (std::size_t i = 0; i + 1 < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sizes[i].size, Easing::size(kFinal.size, kSized.size, sizes[i].time - moves.front().time, true));
        EXPECT_GT(sizes[i + 1].size.width, sizes[i].size.width);
    }

    // The window still takes sizes: its next glide asks again.
    const std::size_t before = sizes.size();
    animateOpening(window, frameOf(window), {100, 100}, true, Rect(100, 100, 480, 270));
    desktop.clock.advance(2);
    EXPECT_EQ(frameOf(window), Rect(100, 100, 480, 270));
    EXPECT_GT(sizeWritesTo(window).size(), before);
}
