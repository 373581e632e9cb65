#pragma once
// A platform-independent description of a view: the settings window is built
// as a tree of these and a backend lays it out and draws it. Nodes carry
// callbacks for the controls; drawing a description never writes anything.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace floatmere {

enum class TextStyle { body, caption, title2 };

enum class ColorName {
    primary,
    secondary,
    systemOrange,
    systemGreen,
    accent,
    controlBackground,
    separator,
};

enum class Alignment { leading, center };

// A rounded-rectangle background, optionally with a border stroked on its outline.
struct Background {
    double cornerRadius = 0;
    bool continuousCorners = true;
    ColorName fill = ColorName::controlBackground;
    double fillOpacity = 1.0;
    std::optional<ColorName> borderColor;  // none: no border
    double borderWidth = 0;
};

struct ViewNode {
    // column, row: stacks of children, vertical and horizontal.
    // text: a label; symbol: a system symbol image sized by its text style;
    // image: a named image at a fixed square size.
    // toggle: a switch bound to an option; its children hold its label, which
    //   sits to the left of the switch.
    // button: a push button titled by `text`.
    // divider: a thin separator line across the container's width.
    // spacer: a flexible space that takes what its row leaves over.
    enum class Kind { column, row, text, symbol, image, toggle, button, divider, spacer };

    Kind kind = Kind::column;

    // Stacks (column, row).
    std::vector<ViewNode> children;
    std::optional<double> spacing;  // none: the platform's default gap
    Alignment alignment = Alignment::leading;
    double padding = 0;
    std::optional<double> fixedWidth;
    // Stretches to the width its container offers; in a row, takes what the
    // other children leave. Content stays at its alignment edge.
    bool fillsWidth = false;
    std::optional<Background> background;

    // Texts, symbols and images.
    std::string text;        // text, button title, symbol or image name
    bool localized = false;  // text is a localisation key
    TextStyle style = TextStyle::body;
    bool bold = false;
    ColorName color = ColorName::primary;
    bool wraps = false;               // breaks onto as many lines as it needs
    std::optional<double> imageSize;  // images: fixed square size

    // Controls.
    std::string option;                  // toggle: the option it is bound to
    bool isOn = false;                   // toggle: position shown
    std::function<void(bool)> onToggle;  // toggle: the user flipped it
    std::function<void()> onPress;       // button: the user pressed it
};

}  // namespace floatmere
