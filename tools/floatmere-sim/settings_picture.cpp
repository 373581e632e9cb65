#include "tools/floatmere-sim/settings_picture.hpp"

#include <cstdio>
#include <sstream>

#include "platform/sim/sim_view_layout.hpp"
#include "tools/floatmere-sim/svg_text.hpp"

namespace floatmere::sim {

namespace {

// The light appearance's system colours.
const char* colour(ColorName c) {
    switch (c) {
        case ColorName::primary: return "#1d1d1f";
        case ColorName::secondary: return "#86868b";
        case ColorName::systemOrange: return "#ff9500";
        case ColorName::systemGreen: return "#34c759";
        case ColorName::accent: return "#007aff";
        case ColorName::controlBackground: return "#ffffff";
        case ColorName::separator: return "#d8d8dc";
    }
    return "#000";
}

// A symbol drawn as a simple glyph: the picture has no symbol font.
void drawSymbol(std::ostringstream& svg, const ViewNode& node, const Rect& f) {
    const double cx = f.midX(), cy = f.midY(), r = std::min(f.width(), f.height()) / 2;
    const char* c = colour(node.color);
    if (node.text == "exclamationmark.triangle.fill") {
        svg << "<path d=\"M" << SvgText::number(cx) << " " << SvgText::number(cy - r) << " L" << SvgText::number(cx + r)
            << " " << SvgText::number(cy + r * 0.85) << " L" << SvgText::number(cx - r) << " "
            << SvgText::number(cy + r * 0.85) << " Z\" fill=\"" << c << "\"/>\n"
            << "<text x=\"" << SvgText::number(cx) << "\" y=\"" << SvgText::number(cy + r * 0.6) << "\" font-size=\""
            << SvgText::number(r * 1.2) << "\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"#fff\">!</text>\n";
    } else if (node.text == "checkmark.circle.fill") {
        svg << "<circle cx=\"" << SvgText::number(cx) << "\" cy=\"" << SvgText::number(cy) << "\" r=\""
            << SvgText::number(r) << "\" fill=\"" << c << "\"/>\n<path d=\"M" << SvgText::number(cx - r * 0.45) << " "
            << SvgText::number(cy) << " L" << SvgText::number(cx - r * 0.1) << " " << SvgText::number(cy + r * 0.35)
            << " L" << SvgText::number(cx + r * 0.5) << " " << SvgText::number(cy - r * 0.35)
            << "\" stroke=\"#fff\" stroke-width=\"" << SvgText::number(r * 0.22) << "\" fill=\"none\"/>\n";
    } else {
        // A compass, as the "safari" symbol shows.
        svg << "<circle cx=\"" << SvgText::number(cx) << "\" cy=\"" << SvgText::number(cy) << "\" r=\""
            << SvgText::number(r * 0.92) << "\" fill=\"none\" stroke=\"" << c << "\" stroke-width=\""
            << SvgText::number(r * 0.14) << "\"/>\n"
            << "<path d=\"M" << SvgText::number(cx + r * 0.5) << " " << SvgText::number(cy - r * 0.5) << " L"
            << SvgText::number(cx + r * 0.12) << " " << SvgText::number(cy + r * 0.12) << " L"
            << SvgText::number(cx - r * 0.5) << " " << SvgText::number(cy + r * 0.5) << " L"
            << SvgText::number(cx - r * 0.12) << " " << SvgText::number(cy - r * 0.12) << " Z\" fill=\"" << c
            << "\"/>\n";
    }
}

void draw(std::ostringstream& svg, const ViewNode& node, const LaidOutNode& laid) {
    const Rect& f = laid.frame;
    if (node.background) {
        const auto& b = *node.background;
        svg << "<rect x=\"" << SvgText::number(f.minX()) << "\" y=\"" << SvgText::number(f.minY()) << "\" width=\""
            << SvgText::number(f.width()) << "\" height=\"" << SvgText::number(f.height()) << "\" rx=\""
            << SvgText::number(b.cornerRadius) << "\" fill=\"" << colour(b.fill) << "\" fill-opacity=\""
            << SvgText::number(b.fillOpacity) << "\"";
        if (b.borderColor)
            svg << " stroke=\"" << colour(*b.borderColor) << "\" stroke-width=\"" << SvgText::number(b.borderWidth)
                << "\"";
        svg << "/>\n";
    }
    using Kind = ViewNode::Kind;
    switch (node.kind) {
        case Kind::text: {
            const auto m = SimViewLayout::metrics(node.style, node.bold);
            double y = f.minY();
            for (const auto& line : laid.lines) {
                svg << "<text x=\"" << SvgText::number(f.minX()) << "\" y=\""
                    << SvgText::number(y + m.lineHeight * 0.78) << "\" font-size=\"" << SvgText::number(m.fontSize)
                    << "\"" << (node.bold ? " font-weight=\"bold\"" : "") << " fill=\"" << colour(node.color) << "\">"
                    << SvgText::escape(line) << "</text>\n";
                y += m.lineHeight;
            }
            break;
        }
        case Kind::symbol: drawSymbol(svg, node, f); break;
        case Kind::image:
            svg << "<rect x=\"" << SvgText::number(f.minX()) << "\" y=\"" << SvgText::number(f.minY()) << "\" width=\""
                << SvgText::number(f.width()) << "\" height=\"" << SvgText::number(f.height()) << "\" rx=\""
                << SvgText::number(f.width() * 0.22) << "\" fill=\"url(#icon)\"/>\n"
                << "<rect x=\"" << SvgText::number(f.minX() + f.width() * 0.2) << "\" y=\""
                << SvgText::number(f.minY() + f.height() * 0.28) << "\" width=\"" << SvgText::number(f.width() * 0.6)
                << "\" height=\"" << SvgText::number(f.height() * 0.44)
                << "\" rx=\"3\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"/>\n"
                << "<rect x=\"" << SvgText::number(f.minX() + f.width() * 0.46) << "\" y=\""
                << SvgText::number(f.minY() + f.height() * 0.46) << "\" width=\"" << SvgText::number(f.width() * 0.26)
                << "\" height=\"" << SvgText::number(f.height() * 0.18) << "\" rx=\"2\" fill=\"#fff\"/>\n";
            break;
        case Kind::toggle: {
            const Rect& c = laid.control;
            const double r = c.height() / 2;
            svg << "<rect x=\"" << SvgText::number(c.minX()) << "\" y=\"" << SvgText::number(c.minY()) << "\" width=\""
                << SvgText::number(c.width()) << "\" height=\"" << SvgText::number(c.height()) << "\" rx=\""
                << SvgText::number(r) << "\" fill=\"" << (node.isOn ? colour(ColorName::accent) : "#e3e3e8") << "\"/>\n"
                << "<circle cx=\"" << SvgText::number(node.isOn ? c.maxX() - r : c.minX() + r) << "\" cy=\""
                << SvgText::number(c.midY()) << "\" r=\"" << SvgText::number(r - 2)
                << "\" fill=\"#fff\" stroke=\"#c7c7cc\" stroke-width=\"0.5\"/>\n";
            break;
        }
        case Kind::button: {
            const auto m = SimViewLayout::metrics(TextStyle::body, false);
            svg << "<rect x=\"" << SvgText::number(f.minX()) << "\" y=\"" << SvgText::number(f.minY()) << "\" width=\""
                << SvgText::number(f.width()) << "\" height=\"" << SvgText::number(f.height())
                << "\" rx=\"5\" fill=\"#ffffff\" stroke=\"#c7c7cc\" "
                << "stroke-width=\"0.5\"/>\n<text x=\"" << SvgText::number(f.midX()) << "\" y=\""
                << SvgText::number(f.midY() + m.fontSize * 0.35) << "\" font-size=\"" << SvgText::number(m.fontSize)
                << "\" text-anchor=\"middle\" fill=\"#1d1d1f\">" << SvgText::escape(node.text) << "</text>\n";
            break;
        }
        case Kind::divider:
            svg << "<line x1=\"" << SvgText::number(f.minX()) << "\" y1=\"" << SvgText::number(f.midY()) << "\" x2=\""
                << SvgText::number(f.maxX()) << "\" y2=\"" << SvgText::number(f.midY()) << "\" stroke=\""
                << colour(ColorName::separator) << "\"/>\n";
            break;
        default: break;
    }
    for (size_t i = 0; i < node.children.size() && i < laid.children.size(); ++i)
        draw(svg, node.children[i], laid.children[i]);
}

}  // namespace

std::string settingsPictureSvg(const SimUIWindow& window) {
    const LaidOutNode& root = window.layout();
    const double titleBar = SimViewLayout::kTitleBarHeight;
    const double width = root.frame.width();
    const double height = root.frame.height() + titleBar;
    const double margin = 30;

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << SvgText::number(width + 2 * margin) << "\" height=\""
        << SvgText::number(height + 2 * margin) << "\" viewBox=\"0 0 " << SvgText::number(width + 2 * margin) << " "
        << SvgText::number(height + 2 * margin) << "\" font-family=\"-apple-system, Helvetica, Arial, sans-serif\">\n"
        << "<defs><linearGradient id=\"icon\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        << "<stop offset=\"0\" stop-color=\"#5ac8fa\"/><stop offset=\"1\" stop-color=\"#007aff\"/></linearGradient>"
        << "</defs>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#b8c4d6\"/>\n"
        << "<g transform=\"translate(" << SvgText::number(margin) << " " << SvgText::number(margin) << ")\">\n";
    // The window's shadow as a few widening translucent outlines below it:
    // no filter, which some converters leave out together with the window.
    for (int i = 4; i >= 1; --i)
        svg << "<rect x=\"" << SvgText::number(-i * 1.5) << "\" y=\"" << SvgText::number(6 - i * 1.5) << "\" width=\""
            << SvgText::number(width + i * 3) << "\" height=\"" << SvgText::number(height + i * 3) << "\" rx=\""
            << SvgText::number(10 + i * 1.5) << "\" fill=\"#000\" fill-opacity=\"0.05\"/>\n";
    svg << "<rect width=\"" << SvgText::number(width) << "\" height=\"" << SvgText::number(height)
        << "\" rx=\"10\" fill=\"#ececec\"/>\n"
        << "<circle cx=\"16\" cy=\"14\" r=\"6\" fill=\"#ff5f57\"/><circle cx=\"36\" cy=\"14\" r=\"6\" "
           "fill=\"#d0d0d0\"/>"
        << "<circle cx=\"56\" cy=\"14\" r=\"6\" fill=\"#d0d0d0\"/>\n"
        << "<text x=\"" << SvgText::number(width / 2)
        << "\" y=\"18\" font-size=\"13\" font-weight=\"bold\" text-anchor=\"middle\" "
        << "fill=\"#4d4d4d\">" << SvgText::escape(window.title()) << "</text>\n"
        << "<g transform=\"translate(0 " << SvgText::number(titleBar) << ")\">\n";
    draw(svg, window.view(), root);
    svg << "</g>\n</g>\n</svg>\n";
    return svg.str();
}

}  // namespace floatmere::sim
