#include "platform/sim/sim_view_layout.hpp"

#include <algorithm>
#include <numeric>

namespace floatmere::sim::SimViewLayout {

namespace {

using Kind = ViewNode::Kind;

// UTF-8 code points, one per character advance.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> result;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80 && !result.empty())
            result.back().push_back(static_cast<char>(c));
        else
            result.emplace_back(1, static_cast<char>(c));
    }
    return result;
}

double symbolSize(TextStyle style) { return metrics(style, false).lineHeight; }

double spacingOf(const ViewNode& n) { return n.spacing.value_or(kDefaultSpacing); }

double gaps(const ViewNode& n) {
    return n.children.empty() ? 0 : spacingOf(n) * static_cast<double>(n.children.size() - 1);
}

// Whether the node can give up width by growing taller.
bool wrapsWithin(const ViewNode& n) {
    if (n.kind == Kind::text) return n.wraps;
    if (n.fixedWidth) return false;
    return std::any_of(n.children.begin(), n.children.end(), wrapsWithin);
}

double idealWidth(const ViewNode& n) {
    if (n.fixedWidth) return *n.fixedWidth;
    switch (n.kind) {
        case Kind::text: return textWidth(n.text, n.style, n.bold);
        case Kind::symbol: return symbolSize(n.style);
        case Kind::image: return n.imageSize.value_or(0);
        case Kind::button: return textWidth(n.text, TextStyle::body, false) + 2 * kButtonPadding;
        case Kind::divider: return 0;
        case Kind::spacer: return kSpacerMinimum;
        case Kind::toggle: {
            double label = 0;
            for (const auto& c : n.children) label = std::max(label, idealWidth(c));
            return label + kSwitchGap + kSwitchWidth;
        }
        case Kind::column: {
            double widest = 0;
            for (const auto& c : n.children) widest = std::max(widest, idealWidth(c));
            return widest + 2 * n.padding;
        }
        case Kind::row: {
            double sum = gaps(n);
            for (const auto& c : n.children) sum += idealWidth(c);
            return sum + 2 * n.padding;
        }
    }
    return 0;
}

// The width a node takes when its container offers `offered`.
double widthFor(const ViewNode& n, double offered) {
    if (n.fixedWidth) return *n.fixedWidth;
    if (n.fillsWidth || n.kind == Kind::divider || n.kind == Kind::spacer) return offered;
    // Buttons, symbols and images keep their size.
    if (n.kind == Kind::button || n.kind == Kind::symbol || n.kind == Kind::image) return idealWidth(n);
    return std::min(idealWidth(n), offered);
}

LaidOutNode place(const ViewNode& n, double offered);

LaidOutNode placeColumn(const ViewNode& n, double width) {
    LaidOutNode out;
    const double inner = std::max(0.0, width - 2 * n.padding);
    double y = n.padding;
    double widest = 0;
    for (const auto& child : n.children) {
        LaidOutNode c = place(child, inner);
        c.frame.origin.y = y;
        y += c.frame.height() + spacingOf(n);
        widest = std::max(widest, c.frame.width());
        out.children.push_back(std::move(c));
    }
    if (!n.children.empty()) y -= spacingOf(n);
    const bool keepsWidth = n.fixedWidth || n.fillsWidth;
    const double contentWidth = keepsWidth ? inner : widest;
    for (auto& c : out.children)
        c.frame.origin.x = n.padding + (n.alignment == Alignment::center ? (contentWidth - c.frame.width()) / 2 : 0);
    out.frame.size = {keepsWidth ? width : widest + 2 * n.padding, y + n.padding};
    return out;
}

LaidOutNode placeRow(const ViewNode& n, double width) {
    const bool keepsWidth = n.fixedWidth || n.fillsWidth;
    const double budget = std::max(0.0, width - 2 * n.padding);
    const std::size_t count = n.children.size();
    std::vector<LaidOutNode> placed(count);
    std::vector<std::size_t> flexible, spacers;

    double used = gaps(n);
    for (std::size_t i = 0; i < count; ++i) {
        const ViewNode& c = n.children[i];
        if (c.kind == Kind::spacer) {
            spacers.push_back(i);
            used += kSpacerMinimum;
        } else if (c.fillsWidth || wrapsWithin(c)) {
            flexible.push_back(i);
        } else {
            placed[i] = place(c, budget);
            used += placed[i].frame.width();
        }
    }

    // The least demanding flexible child first, so that what it leaves goes
    // to the others.
    std::stable_sort(flexible.begin(), flexible.end(), [&](std::size_t a, std::size_t b) {
        return idealWidth(n.children[a]) < idealWidth(n.children[b]);
    });
    double remaining = std::max(0.0, budget - used);
    for (std::size_t k = 0; k < flexible.size(); ++k) {
        const std::size_t i = flexible[k];
        placed[i] = place(n.children[i], remaining / static_cast<double>(flexible.size() - k));
        remaining = std::max(0.0, remaining - placed[i].frame.width());
    }

    // Flexible spaces take what is left, in a row that keeps its width.
    const double extra = keepsWidth && !spacers.empty() ? remaining / static_cast<double>(spacers.size()) : 0;
    for (const std::size_t i : spacers) placed[i] = place(n.children[i], kSpacerMinimum + extra);

    double height = 0;
    for (const auto& c : placed) height = std::max(height, c.frame.height());
    double x = n.padding;
    for (auto& c : placed) {
        c.frame.origin = {x, n.padding + (n.alignment == Alignment::center ? (height - c.frame.height()) / 2 : 0)};
        x += c.frame.width() + spacingOf(n);
    }
    if (count > 0) x -= spacingOf(n);

    LaidOutNode out;
    out.children = std::move(placed);
    out.frame.size = {keepsWidth ? width : x + n.padding, height + 2 * n.padding};
    return out;
}

LaidOutNode placeToggle(const ViewNode& n, double width) {
    LaidOutNode out;
    const double labelWidth = std::max(0.0, width - kSwitchGap - kSwitchWidth);
    double labelHeight = 0;
    for (const auto& child : n.children) {
        LaidOutNode c = place(child, labelWidth);
        c.frame.origin.y = labelHeight;
        labelHeight += c.frame.height();
        out.children.push_back(std::move(c));
    }
    const double height = std::max(labelHeight, kSwitchHeight);
    for (auto& c : out.children) c.frame.origin.y += (height - labelHeight) / 2;
    out.control = Rect(width - kSwitchWidth, (height - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight);
    out.frame.size = {width, height};
    return out;
}

LaidOutNode place(const ViewNode& n, double offered) {
    const double width = widthFor(n, offered);
    LaidOutNode out;
    switch (n.kind) {
        case Kind::text: {
            const auto m = metrics(n.style, n.bold);
            out.lines = n.wraps ? wrap(n.text, n.style, n.bold, width) : std::vector<std::string>{n.text};
            double widest = 0;
            for (const auto& line : out.lines) widest = std::max(widest, textWidth(line, n.style, n.bold));
            out.frame.size = {n.fillsWidth ? width : std::min(widest, width),
                              m.lineHeight * static_cast<double>(out.lines.size())};
            return out;
        }
        case Kind::symbol: out.frame.size = {width, symbolSize(n.style)}; return out;
        case Kind::image: out.frame.size = {width, n.imageSize.value_or(0)}; return out;
        case Kind::button:
            out.lines = {n.text};
            out.frame.size = {width, kButtonHeight};
            return out;
        case Kind::divider: out.frame.size = {width, 1}; return out;
        case Kind::spacer: out.frame.size = {width, 0}; return out;
        case Kind::toggle: return placeToggle(n, width);
        case Kind::column: return placeColumn(n, width);
        case Kind::row: return placeRow(n, width);
    }
    return out;
}

void moveBy(LaidOutNode& node, Point offset) {
    node.frame.origin = node.frame.origin + offset;
    node.control.origin = node.control.origin + node.frame.origin;
    for (auto& c : node.children) moveBy(c, node.frame.origin);
}

const char* kindName(Kind k) {
    switch (k) {
        case Kind::column: return "column";
        case Kind::row: return "row";
        case Kind::text: return "text";
        case Kind::symbol: return "symbol";
        case Kind::image: return "image";
        case Kind::toggle: return "switch";
        case Kind::button: return "button";
        case Kind::divider: return "divider";
        case Kind::spacer: return "spacer";
    }
    return "";
}

const char* styleName(TextStyle s) {
    switch (s) {
        case TextStyle::body: return "body";
        case TextStyle::caption: return "caption";
        case TextStyle::title2: return "title2";
    }
    return "";
}

const char* colorName(ColorName c) {
    switch (c) {
        case ColorName::primary: return "primary";
        case ColorName::secondary: return "secondary";
        case ColorName::systemOrange: return "systemOrange";
        case ColorName::systemGreen: return "systemGreen";
        case ColorName::accent: return "accent";
        case ColorName::controlBackground: return "controlBackground";
        case ColorName::separator: return "separator";
    }
    return "";
}

nlohmann::json rect(const Rect& r) { return nlohmann::json::array({r.minX(), r.minY(), r.width(), r.height()}); }

}  // namespace

TextMetrics metrics(TextStyle style, bool bold) {
    // The system font's sizes and line heights per style, and an average
    // advance of about half the size (a little more in bold).
    const double factor = bold ? 0.56 : 0.5;
    switch (style) {
        case TextStyle::caption: return {10, 13, 10 * factor};
        case TextStyle::title2: return {17, 22, 17 * factor};
        case TextStyle::body: break;
    }
    return {13, 16, 13 * factor};
}

double textWidth(const std::string& text, TextStyle style, bool bold) {
    return metrics(style, bold).characterWidth * static_cast<double>(characters(text).size());
}

std::vector<std::string> wrap(const std::string& text, TextStyle style, bool bold, double width) {
    const double advance = metrics(style, bold).characterWidth;
    const auto perLine = static_cast<std::size_t>(std::max(1.0, width / advance));
    std::vector<std::string> lines;
    std::vector<std::string> line;  // characters of the line being filled
    std::vector<std::string> word;
    auto flushWord = [&] {
        if (word.empty()) return;
        const std::size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
        if (needed > perLine && !line.empty()) {
            lines.push_back(std::accumulate(line.begin(), line.end(), std::string()));
            line.clear();
        }
        if (!line.empty()) line.push_back(" ");
        for (auto& ch : word) {
            if (line.size() == perLine) {
                lines.push_back(std::accumulate(line.begin(), line.end(), std::string()));
                line.clear();
            }
            line.push_back(ch);
        }
        word.clear();
    };
    for (auto& ch : characters(text)) {
        if (ch == " ")
            flushWord();
        else
            word.push_back(ch);
    }
    flushWord();
    if (!line.empty() || lines.empty()) lines.push_back(std::accumulate(line.begin(), line.end(), std::string()));
    return lines;
}

LaidOutNode layout(const ViewNode& root) {
    LaidOutNode out = place(root, idealWidth(root));
    moveBy(out, {0, 0});
    return out;
}

nlohmann::json describe(const ViewNode& node, const LaidOutNode& laidOut) {
    nlohmann::json j = {{"kind", kindName(node.kind)}, {"frame", rect(laidOut.frame)}};
    switch (node.kind) {
        case Kind::column:
        case Kind::row:
            j["spacing"] = node.spacing ? nlohmann::json(*node.spacing) : nlohmann::json(nullptr);
            j["alignment"] = node.alignment == Alignment::center ? "center" : "leading";
            j["padding"] = node.padding;
            if (node.background) {
                const auto& b = *node.background;
                j["background"] = {
                    {"cornerRadius", b.cornerRadius},
                    {"continuousCorners", b.continuousCorners},
                    {"fill", colorName(b.fill)},
                    {"fillOpacity", b.fillOpacity},
                    {"border", b.borderColor ? nlohmann::json(colorName(*b.borderColor)) : nlohmann::json(nullptr)},
                    {"borderWidth", b.borderWidth}};
            }
            break;
        case Kind::text:
            j["text"] = node.text;
            j["localized"] = node.localized;
            j["style"] = styleName(node.style);
            j["bold"] = node.bold;
            j["color"] = colorName(node.color);
            j["wraps"] = node.wraps;
            j["lines"] = laidOut.lines;
            break;
        case Kind::symbol:
            j["symbol"] = node.text;
            j["style"] = styleName(node.style);
            j["color"] = colorName(node.color);
            break;
        case Kind::image: j["image"] = node.text; break;
        case Kind::toggle:
            j["option"] = node.option;
            j["on"] = node.isOn;
            j["switch"] = rect(laidOut.control);
            break;
        case Kind::button:
            j["title"] = node.text;
            j["localized"] = node.localized;
            break;
        case Kind::divider:
        case Kind::spacer: break;
    }
    if (!node.children.empty()) {
        auto& children = j[node.kind == Kind::toggle ? "label" : "children"] = nlohmann::json::array();
        for (std::size_t i = 0; i < node.children.size() && i < laidOut.children.size(); ++i)
            children.push_back(describe(node.children[i], laidOut.children[i]));
    }
    return j;
}

}  // namespace floatmere::sim::SimViewLayout
