// The desktop pictures explain themselves: a caption and a legend, labels
// that read against whatever lies under them (light text on a dark badge of
// its own, whatever the scale), paths told apart by what moved the window,
// and the size a window had before.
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

// The legend's words: the texts of its group, in order.
std::vector<std::string> legendTexts(const std::string& svg) {
    const auto from = svg.find("<g font-size=\"11\" fill=\"#333\">");
    if (from == std::string::npos) return {};
    const std::string group = svg.substr(from, svg.find("</g>", from) - from);
    std::vector<std::string> texts;
    const std::regex text("<text [^>]*>([^<]*)</text>");
    for (auto it = std::sregex_iterator(group.begin(), group.end(), text); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[1]);
    return texts;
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
    const std::string svg = sim::desktopPictureSvg(screens, agent, {}, "caption", "2025-03-14T09:26:53Z");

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
    // No other text than these, the caption with its time and the legend.
    const std::regex anyText("<text ");
    EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), anyText), std::sregex_iterator()),
              6 + static_cast<long>(legendTexts(svg).size()));
}

TEST(DesktopPictureTest, CaptionAndLegendSayWhatThePictureShows) {
    sim::SimClock clock;
    sim::SimAgent agent(clock);
    const std::string svg = sim::desktopPictureSvg({Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}}, agent, {},
                                                   "Where the next window opens", "2025-03-14T09:27:00Z");
    EXPECT_NE(svg.find(">Where the next window opens</text>"), std::string::npos);
    EXPECT_NE(svg.find("2025-03-14T09:27:00Z"), std::string::npos);
    // Each kind of rectangle and of path is named.
    EXPECT_EQ(legendTexts(svg),
              (std::vector<std::string>{"display", "visible frame (without menu bar and Dock)", "PiP window as shown",
                                        "its frame as the agent tells it", "its size before", "dragged by the user",
                                        "Floatmere's glide", "rescued: back into view"}));
}

// A window moved three ways: each stretch is a line of its own kind, joined
// to the next, ending in an arrowhead of the line's colour; nothing marks
// where a path starts.
TEST(DesktopPictureTest, PathsAreToldApartAndEndInArrowheads) {
    sim::SimClock clock;
    sim::SimAgent agent(clock);
    const int n = agent.open(Rect(100, 100, 320, 180), std::nullopt, 0);
    for (const Point p : {Point{300, 100}, Point{500, 100}, Point{500, 300}, Point{500, 500}, Point{200, 500}}) {
        clock.advance(0.01);
        agent.move(n, p);
    }
    const sim::PathSegments segments{
        {n, {{0, sim::PathKind::drag}, {2, sim::PathKind::glide}, {4, sim::PathKind::rescue}}}};
    const std::string svg = sim::desktopPictureSvg({Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}}, agent,
                                                   segments, "caption", "2025-03-14T09:27:00Z");

    const std::regex line(
        R"re(<polyline class="([a-z]+)" fill="none" stroke="(#[0-9a-f]{6})"[^>]* marker-end="url\(#([a-z]+)\)" points="([^"]*)"/>)re");
    std::vector<std::string> kinds;
    std::vector<std::size_t> points;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        kinds.push_back(m[1]);
        EXPECT_EQ(m[3], m[1]);
        const std::string pointText = m[4];
        points.push_back(static_cast<std::size_t>(std::count(pointText.begin(), pointText.end(), ',')));
        // The arrowhead is drawn in the line's colour.
        const std::regex marker("<marker id=\"" + std::string(m[1]) + "\"[^>]*><path [^>]*fill=\"" + std::string(m[2]) +
                                "\"");
        EXPECT_TRUE(std::regex_search(svg, marker)) << m[1];
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"drag", "glide", "rescue"}));
    // Frames 0-2, 2-4 and 4-5: each stretch starts where the last one ended.
    EXPECT_EQ(points, (std::vector<std::size_t>{3, 3, 2}));
    EXPECT_EQ(svg.find("<circle"), std::string::npos);
}

TEST(DesktopPictureTest, TheSizeBeforeIsAnOutlineWhereTheWindowHadIt) {
    sim::SimClock clock;
    sim::SimAgent agent(clock);
    const int grown = agent.open(Rect(1100, 590, 320, 240), std::nullopt, 0);
    agent.resize(grown, Size{640, 480});
    agent.move(grown, Point{200, 100});
    agent.open(Rect(60, 80, 320, 180), std::nullopt, 0);  // never resized: no outline
    const std::string svg = sim::desktopPictureSvg({Screen{Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)}}, agent, {},
                                                   "caption", "2025-03-14T09:27:00Z");
    const std::regex before(
        R"re(<rect x="([-0-9.]+)" y="([-0-9.]+)" width="([0-9.]+)" height="([0-9.]+)" fill="none" stroke="#4c566a")re");
    // The desktop itself, after the caption and the legend's swatches.
    const std::string desktop = svg.substr(svg.find("<g transform="));
    std::vector<std::string> outlines;
    for (auto it = std::sregex_iterator(desktop.begin(), desktop.end(), before); it != std::sregex_iterator(); ++it)
        outlines.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]) + " " + std::string((*it)[3]) + " " +
                           std::string((*it)[4]));
    EXPECT_EQ(outlines, (std::vector<std::string>{"1100 590 320 240"}));
}

}  // namespace
