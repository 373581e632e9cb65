#include "app/pip/glide_intents.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace floatmere;
using GlideIntents::Plan;

namespace {

// One display 1440 x 900 with the menu bar and the Dock, and a second one
// to its right, 1920 x 1080, wholly visible (screen space, y up).
const Screen kLaptop{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)};
const Screen kMonitor{Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080)};
// The laptop's visible frame in the global display space (y down).
const Rect kLaptopVisible(0, 25, 1440, 805);
const Rect kWindow(300, 200, 320, 180);

void expectPlan(const std::optional<Plan>& found, const std::optional<Plan>& expected, const char* what) {
    ASSERT_EQ(found.has_value(), expected.has_value()) << what;
    if (!found) return;
    EXPECT_EQ(found->target, expected->target) << what;
    EXPECT_EQ(found->sized, expected->sized) << what;
    EXPECT_EQ(found->soft, expected->soft) << what;
}

TEST(GlideIntentsTest, AnOpeningGoesWhereItIsRememberedOrWithTheSoftOpeningToItsOwnPlace) {
    const Placement::Recall nothing{};
    const Placement::Recall place{Point{900, 500}, std::nullopt, std::nullopt};
    const Placement::Recall placeAndSize{Point{900, 500}, Rect(850, 470, 640, 360), Size{640, 480}};
    const struct {
        const char* what;
        Placement::Recall remembered;
        bool soft;
        std::optional<Plan> plan;
    } cases[] = {
        {"nothing remembered, spring: left to the system", nothing, false, std::nullopt},
        {"nothing remembered, soft: its own place", nothing, true, Plan{kWindow.origin, std::nullopt, true}},
        {"a place", place, false, Plan{{900, 500}, std::nullopt, false}},
        {"a place and a size", placeAndSize, true, Plan{{900, 500}, Rect(850, 470, 640, 360), true}},
    };
    for (const auto& c : cases) expectPlan(GlideIntents::opening(kWindow, c.remembered, c.soft), c.plan, c.what);
    EXPECT_EQ(GlideIntents::opening(kWindow, placeAndSize, true)->end(), (Point{850, 470}));
}

TEST(GlideIntentsTest, ANewSetupTakesTheWindowToItsKeptPlaceUnlessItIsThere) {
    const Placement::Recall kept{Point{900, 500}, Rect(850, 470, 640, 360), Size{640, 480}};
    const struct {
        const char* what;
        Rect window;
        Placement::Recall kept;
        bool keepsItsSize;
        std::optional<Plan> plan;
    } cases[] = {
        {"nothing kept for the setup", kWindow, Placement::Recall{}, false, std::nullopt},
        {"kept place and size", kWindow, kept, false, Plan{{900, 500}, Rect(850, 470, 640, 360), false}},
        {"the agent refuses it sizes", kWindow, kept, true, Plan{{900, 500}, std::nullopt, false}},
        {"there already, at that size", Rect(850.2, 470, 640, 360), kept, false, std::nullopt},
        {"there, but at another size", Rect(850, 470, 320, 180), kept, false,
         Plan{{900, 500}, Rect(850, 470, 640, 360), false}},
        // Dropped there by the user since the change, past the visible frame's edge.
        {"centred where the user left it", Rect(1300, 400, 320, 180),
         Placement::Recall{Point{1120, 400}, std::nullopt, std::nullopt, Point{1460, 490}}, false, std::nullopt},
    };
    for (const auto& c : cases)
        expectPlan(GlideIntents::newSetup(c.window, c.kept, c.keepsItsSize, false), c.plan, c.what);
}

TEST(GlideIntentsTest, AWindowMostlyOffScreenIsBroughtIntoTheNearestDisplay) {
    const std::vector<Rect> visible{kLaptopVisible};
    const struct {
        const char* what;
        Rect window;
        std::optional<Plan> plan;
    } cases[] = {
        {"on screen", kWindow, std::nullopt},
        {"half on screen stays", Rect(1280, 300, 320, 180), std::nullopt},
        {"mostly off the right edge", Rect(1400, 500, 320, 180), Plan{{1120, 500}, std::nullopt, true}},
        {"off every display", Rect(-2000, -2000, 320, 180), Plan{{0, 25}, std::nullopt, true}},
        {"larger than the display: no more of it would be on screen", Rect(-1000, -500, 3000, 1800), std::nullopt},
    };
    for (const auto& c : cases) expectPlan(GlideIntents::rescue(c.window, visible, true), c.plan, c.what);
    EXPECT_FALSE(GlideIntents::rescue(Rect(-2000, 0, 320, 180), {}, true)) << "no display";
    // Over a display too small to hold half of it: into the nearest that can.
    const Rect small(1440, 0, 400, 280);
    expectPlan(GlideIntents::rescue(Rect(1500, 300, 700, 394), {kLaptopVisible, small}, true),
               Plan{{740, 300}, std::nullopt, true}, "a display too small");
}

TEST(GlideIntentsTest, BringHereKeepsTheRelativePlaceOnTheDisplayUnderThePointer) {
    // In the laptop's bottom-right corner; the pointer on the monitor.
    const Rect corner(1120, 650, 320, 180);
    const Point onMonitor{2000, 300};
    // A display smaller than the window, to the laptop's left: its visible
    // frame is (-400, 675, 400, 225) in the global display space.
    const Screen small{Rect(-400, 0, 400, 225), Rect(-400, 0, 400, 225)};
    const Rect large(200, 200, 640, 360);
    const Point onSmall{-200, 800};
    const struct {
        const char* what;
        Rect window;
        Point pointer;
        std::optional<Size> kept;
        bool keepsItsSize;
        std::optional<Plan> plan;
    } cases[] = {
        {"at its own size", corner, onMonitor, std::nullopt, false, Plan{{3040, 720}, std::nullopt, true}},
        {"at the width kept, in its own shape", corner, onMonitor, Size{640, 480}, false,
         Plan{{3040, 720}, Rect(2720, 540, 640, 360), true}},
        {"the agent refuses it sizes: the size kept is not asked", corner, onMonitor, Size{640, 480}, true,
         Plan{{3040, 720}, std::nullopt, true}},
        {"larger than the display: fitted to it, centred if refused", large, onSmall, std::nullopt, false,
         Plan{{-520, 607.5}, Rect(-400, 675, 400, 225), true}},
        {"larger than the display, the agent refuses it sizes: centred", large, onSmall, std::nullopt, true,
         Plan{{-520, 607.5}, std::nullopt, true}},
    };
    for (const auto& c : cases)
        expectPlan(
            GlideIntents::bringHere(c.window, c.pointer, {kLaptop, kMonitor, small}, c.kept, c.keepsItsSize, true),
            c.plan, c.what);
    EXPECT_FALSE(GlideIntents::bringHere(corner, onMonitor, {}, std::nullopt, false, true)) << "no display";
    EXPECT_TRUE(GlideIntents::alreadyThere(corner, Plan{{1120.3, 650}, std::nullopt, true}));
}

}  // namespace
