// The simulated agent's windows through accessibility: sizes, and whether
// the agent takes them.
#include "platform/sim/sim_accessibility.hpp"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.hpp"
#include "tests/app/drag/geometry_print.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

TEST(SimAccessibilityTest, SizeWritesAsTheAgentTakesThem) {
    using Sizes = sim::SimAgent::Sizes;
    const struct {
        Sizes sizes;
        bool settable;
        AXError written;
        Size after;
    } cases[] = {
        {Sizes::free, true, AXError::success, {640, 360}},
        // Says it can be set, then refuses: as some applications do.
        {Sizes::fixed, true, AXError::cannotComplete, {320, 180}},
        {Sizes::declaredFixed, false, AXError::cannotComplete, {320, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sizes));
        test::TempHome home;
        sim::SimDesktop desktop{home.str()};
        desktop.accessibility.trusted = true;
        desktop.agent.sizes = c.sizes;
        const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
        const auto element = desktop.accessibility.windowElement(n);

        bool settable = !c.settable;
        EXPECT_EQ(desktop.accessibility.isAttributeSettable(element, "AXSize", settable), AXError::success);
        EXPECT_EQ(settable, c.settable);
        EXPECT_EQ(desktop.accessibility.isAttributeSettable(element, "AXPosition", settable), AXError::success);
        EXPECT_TRUE(settable);

        const auto value = desktop.accessibility.createSizeValue({640, 360});
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(desktop.accessibility.setAttributeValue(element, "AXSize", *value), c.written);
        // The top-left corner stays; every call crossed to the agent.
        EXPECT_EQ(desktop.agent.window(n)->frame, Rect(Point{100, 100}, c.after));
        EXPECT_EQ(desktop.calls(), (sim::SimDesktop::Calls{2, 1, 0, 0, 0}));
    }
}

TEST(SimAccessibilityTest, SizesNoWindowCanHaveAndOtherElementsAreRefused) {
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    desktop.accessibility.trusted = true;
    const int n = desktop.agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
    auto& ax = desktop.accessibility;
    const auto window = ax.windowElement(n);
    EXPECT_EQ(ax.setAttributeValue(window, "AXSize", *ax.createSizeValue({0, 180})), AXError::illegalArgument);
    EXPECT_EQ(ax.setAttributeValue(window, "AXSize", *ax.createPointValue({640, 360})), AXError::illegalArgument);
    const auto app = ax.applicationElement(*desktop.agent.pid());
    EXPECT_EQ(ax.setAttributeValue(app, "AXSize", *ax.createSizeValue({640, 360})), AXError::attributeUnsupported);
    bool settable = true;
    EXPECT_EQ(ax.isAttributeSettable(window, "AXTitle", settable), AXError::attributeUnsupported);
    desktop.agent.close(n);
    EXPECT_EQ(ax.isAttributeSettable(window, "AXSize", settable), AXError::invalidUIElement);
    EXPECT_EQ(desktop.agent.window(n)->frame, Rect(100, 100, 320, 180));
    ax.sizeValuesFail = true;
    EXPECT_EQ(ax.createSizeValue({640, 360}), std::nullopt);
    ax.trusted = false;
    EXPECT_EQ(ax.isAttributeSettable(window, "AXSize", settable), AXError::apiDisabled);
}

}  // namespace
