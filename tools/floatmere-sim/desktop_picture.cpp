#include "tools/floatmere-sim/desktop_picture.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/core/display_space.hpp"
#include "tools/floatmere-sim/svg_text.hpp"

namespace floatmere::sim {

namespace {

struct Bounds {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void add(const Rect& r) {
        minX = std::min(minX, r.minX());
        minY = std::min(minY, r.minY());
        maxX = std::max(maxX, r.maxX());
        maxY = std::max(maxY, r.maxY());
    }
    bool empty() const { return minX > maxX; }
};

std::string rectElement(const Rect& r, const std::string& style) {
    return "<rect x=\"" + SvgText::number(r.minX()) + "\" y=\"" + SvgText::number(r.minY()) + "\" width=\"" +
           SvgText::number(r.width()) + "\" height=\"" + SvgText::number(r.height()) + "\" " + style + "/>\n";
}

// A label on a dark badge, so that it reads on the light visible frames,
// on the dark menu bars and on the windows alike. The badge is as wide as
// the text in a sans-serif face at about 0.6 em a character.
std::string label(Point at, double fontSize, const std::string& text) {
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    const double padding = fontSize / 3;
    const Rect badge(at.x, at.y, 0.6 * fontSize * static_cast<double>(characters) + 2 * padding, 1.4 * fontSize);
    return "<rect x=\"" + SvgText::number(badge.minX()) + "\" y=\"" + SvgText::number(badge.minY()) + "\" width=\"" +
           SvgText::number(badge.width()) + "\" height=\"" + SvgText::number(badge.height()) + "\" rx=\"" +
           SvgText::number(padding) + "\" fill=\"#2e3440\" fill-opacity=\"0.85\"/>\n<text x=\"" +
           SvgText::number(badge.minX() + padding) + "\" y=\"" + SvgText::number(badge.minY() + 1.05 * fontSize) +
           "\" font-size=\"" + SvgText::number(fontSize) + "\" fill=\"#eceff4\">" + SvgText::escape(text) + "</text>\n";
}

}  // namespace

std::string desktopPictureSvg(const std::vector<Screen>& screens, const SimAgent& agent, const std::string& caption) {
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    Bounds bounds;
    std::vector<std::pair<Rect, Rect>> displays;  // full, visible (global display space)
    for (const auto& s : screens) {
        displays.emplace_back(DisplaySpace::fromScreen(s.frame, primaryHeight),
                              DisplaySpace::fromScreen(s.visibleFrame, primaryHeight));
        bounds.add(displays.back().first);
    }
    for (const auto& w : agent.windows()) {
        for (const auto& r : w.path) bounds.add(r);
        if (!w.open) continue;
        if (auto shown = agent.shownFrame(w)) bounds.add(*shown);
    }
    if (bounds.empty()) bounds.add(Rect(0, 0, 800, 500));

    const double margin = 24;
    const double captionHeight = 28;
    const double width = bounds.maxX - bounds.minX;
    const double height = bounds.maxY - bounds.minY;
    const double scale = std::min(1.0, 1200 / std::max(width, 1.0));
    const double pixelWidth = width * scale + 2 * margin;
    const double pixelHeight = height * scale + 2 * margin + captionHeight;

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << SvgText::number(pixelWidth) << "\" height=\""
        << SvgText::number(pixelHeight) << "\" viewBox=\"0 0 " << SvgText::number(pixelWidth) << " "
        << SvgText::number(pixelHeight) << "\" font-family=\"Helvetica, Arial, sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#f4f4f6\"/>\n"
        << "<text x=\"" << SvgText::number(margin) << "\" y=\"" << SvgText::number(margin)
        << "\" font-size=\"14\" fill=\"#333\">" << SvgText::escape(caption) << "</text>\n"
        << "<g transform=\"translate(" << SvgText::number(margin - bounds.minX * scale) << " "
        << SvgText::number(margin + captionHeight - bounds.minY * scale) << ") scale(" << SvgText::number(scale)
        << ")\">\n";

    const double stroke = 1 / scale;
    int index = 1;
    for (const auto& [full, visible] : displays) {
        svg << "<!-- display " << index << " -->\n"
            << rectElement(full,
                           "fill=\"#3b4252\" stroke=\"#222\" stroke-width=\"" + SvgText::number(2 * stroke) + "\"")
            << rectElement(visible, "fill=\"#d8dee9\" stroke=\"#5e81ac\" stroke-dasharray=\"" +
                                        SvgText::number(6 * stroke) + "\" stroke-width=\"" + SvgText::number(stroke) +
                                        "\"");
        svg << label(full.origin + Point{6 * stroke, 6 * stroke}, 12 * stroke,
                     "display " + std::to_string(index) + " " + SvgText::number(full.width()) + "×" +
                         SvgText::number(full.height()));
        ++index;
    }
    for (const auto& w : agent.windows()) {
        if (!w.open) continue;
        if (auto shown = agent.shownFrame(w))
            svg << rectElement(*shown, "fill=\"#88c0d0\" fill-opacity=\"0.55\" stroke=\"#2e3440\" stroke-width=\"" +
                                           SvgText::number(stroke) + "\"");
        svg << rectElement(w.frame, "fill=\"none\" stroke=\"#bf616a\" stroke-dasharray=\"" +
                                        SvgText::number(4 * stroke) + "\" stroke-width=\"" +
                                        SvgText::number(2 * stroke) + "\"");
        svg << label(w.frame.origin + Point{6 * stroke, 6 * stroke}, 14 * stroke, "PiP " + std::to_string(w.number));
    }
    // Paths on top: where each window's centre went, closed windows fainter.
    for (const auto& w : agent.windows()) {
        if (w.path.size() < 2) continue;
        svg << "<polyline fill=\"none\" stroke=\"#d08770\" stroke-opacity=\"" << (w.open ? "1" : "0.45")
            << "\" stroke-width=\"" << SvgText::number(2 * stroke) << "\" points=\"";
        for (const auto& r : w.path) svg << SvgText::number(r.midX()) << "," << SvgText::number(r.midY()) << " ";
        svg << "\"/>\n<circle cx=\"" << SvgText::number(w.path.front().midX()) << "\" cy=\""
            << SvgText::number(w.path.front().midY()) << "\" r=\"" << SvgText::number(4 * stroke)
            << "\" fill=\"#d08770\"/>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

}  // namespace floatmere::sim
