// The desktop pictures' labels read against whatever lies under them: each
// one is light text on a dark badge of its own, whatever the scale.
#include "tools/floatmere-sim/desktop_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/sim/sim_clock.hpp"

using namespace floatmere;

namespace {

// WCAG's relative luminance of a #rrggbb colour.
double luminance(const std::string& hex) {
    double channels[3];
    for (int i = 0; i < 3; ++i) {
        const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
        channels[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2];
}

double contrast(const std::string& a, const std::string& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DesktopPictureTest, EveryLabelIsLightTextOnItsOwnDarkBadge) {
    sim::SimClock clock;
    sim::SimAgent agent(clock);
    agent.open(Rect(2940, 110, 320, 180), std::nullopt, 0);
    agent.open(Rect(60, 80, 320, 180), std::nullopt, 0);
    // Two displays: drawn at about a third of their size, where the labels
    // are larger than the menu bars they start in.
    const std::vector<Screen> screens{Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)},
                                      Screen{Rect(1440, -180, 1920, 1080), Rect(1440, -180, 1920, 1055)}};
    const std::string svg = sim::desktopPictureSvg(screens, agent, "caption");

    // A badge, then its text.
    const std::regex label(
        R"re(<rect x="([-0-9.]+)" y="([-0-9.]+)" width="([0-9.]+)" height="([0-9.]+)" rx="[0-9.]+" fill="(#[0-9a-f]{6})"[^>]*/>\n<text x="([-0-9.]+)" y="([-0-9.]+)" font-size="([0-9.]+)" fill="(#[0-9a-f]{6})">([^<]*)</text>)re");
    std::vector<std::string> texts;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        const double x = std::stod(m[1]), y = std::stod(m[2]), w = std::stod(m[3]), h = std::stod(m[4]);
        const double tx = std::stod(m[6]), ty = std::stod(m[7]), size = std::stod(m[8]);
        texts.push_back(m[10]);
        SCOPED_TRACE(texts.back());
        // The text's line, from its cap height to its baseline, lies on the badge.
        EXPECT_GE(tx, x);
        EXPECT_GE(ty - 0.75 * size, y);
        EXPECT_LE(ty, y + h);
        EXPECT_LT(tx, x + w);
        EXPECT_GE(contrast(m[5], m[9]), 7.0);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"display 1 1440×900", "display 2 1920×1080", "PiP 1", "PiP 2"}));
    // No other text than these and the caption.
    const std::regex anyText("<text ");
    EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), anyText), std::sregex_iterator()), 5);
}

}  // namespace
