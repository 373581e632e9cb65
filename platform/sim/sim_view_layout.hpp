#pragma once
// Lays out a view description the way the macOS backend's toolkit does, with
// approximate text metrics: stacks with spacing, padding and alignment,
// flexible spaces that take what a row leaves, texts that wrap within their
// container, switches, buttons, dividers and images of fixed size.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/geometry.hpp"
#include "app/core/view_node.hpp"

namespace floatmere::sim {

// Where one node of a description sits, in the content's coordinates (origin
// top-left, y down). The tree has the description's shape: child i here is
// child i there.
struct LaidOutNode {
    Rect frame;
    std::vector<std::string> lines;  // texts and button titles, as broken into lines
    Rect control;                    // toggles: the switch itself
    std::vector<LaidOutNode> children;
};

namespace SimViewLayout {

inline constexpr double kDefaultSpacing = 8;
inline constexpr double kSwitchWidth = 38;
inline constexpr double kSwitchHeight = 22;
inline constexpr double kSwitchGap = 8;  // between a switch and its label
inline constexpr double kButtonHeight = 22;
inline constexpr double kButtonPadding = 10;  // each side of a button's title
inline constexpr double kSpacerMinimum = 8;
inline constexpr double kTitleBarHeight = 28;

struct TextMetrics {
    double fontSize;
    double lineHeight;
    double characterWidth;  // average advance
};
TextMetrics metrics(TextStyle style, bool bold);

// Width of a one-line text (UTF-8), by its character count.
double textWidth(const std::string& text, TextStyle style, bool bold);
// Greedy word wrap; a word wider than the line is broken between characters.
std::vector<std::string> wrap(const std::string& text, TextStyle style, bool bold, double width);

// The whole tree, its root at the origin and sized as it wants to be.
LaidOutNode layout(const ViewNode& root);

// The description with its layout, as JSON: kind, frame [x, y, w, h] and
// what each kind carries.
nlohmann::json describe(const ViewNode& node, const LaidOutNode& laidOut);

}  // namespace SimViewLayout

}  // namespace floatmere::sim
