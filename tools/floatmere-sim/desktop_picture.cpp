#include "tools/floatmere-sim/desktop_picture.hpp"

#include <algorithm>
#include <cmath>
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

// How each kind of path is drawn, and what the legend calls it.
struct PathStyle {
    PathKind kind;
    const char* id;      // its arrowhead's marker
    const char* colour;  // of the line and its arrowhead
    const char* dashes;  // in strokes, or null for a solid line
    // Pixels beside the centres' line, so that a glide back along a drag or
    // a rescue does not hide it.
    double aside;
    const char* legend;
};

constexpr PathStyle kPathStyles[] = {
    {PathKind::drag, "drag", "#d08770", nullptr, 0, "dragged by the user"},
    {PathKind::glide, "glide", "#5e81ac", "5 2.5", 4, "Floatmere's glide"},
    {PathKind::rescue, "rescue", "#8fa876", "1.5 2", -4, "rescued: back into view"},
};

const PathStyle& styleOf(PathKind kind) {
    for (const auto& s : kPathStyles)
        if (s.kind == kind) return s;
    return kPathStyles[0];
}

const char* const kShownStyle = "fill=\"#88c0d0\" fill-opacity=\"0.55\" stroke=\"#2e3440\"";
const char* const kFrameStyle = "fill=\"none\" stroke=\"#bf616a\"";
const char* const kBeforeStyle = "fill=\"none\" stroke=\"#4c566a\" stroke-opacity=\"0.8\"";

// The legend, one row under the caption: a swatch and its words per entry.
// Its texts are dark on the light background, unlike the labels' badges.
struct Legend {
    std::string svg;
    double width = 0;
};

Legend legend(double left, double y) {
    std::ostringstream svg;
    double x = left;
    svg << "<g font-size=\"11\" fill=\"#333\">\n";
    auto words = [&](double at, const std::string& text) {
        svg << "<text x=\"" << SvgText::number(at) << "\" y=\"" << SvgText::number(y + 10) << "\">"
            << SvgText::escape(text) << "</text>\n";
        return at + 5.8 * static_cast<double>(text.size()) + 18;
    };
    auto swatch = [&](double at, const std::string& style) {
        svg << "<rect x=\"" << SvgText::number(at) << "\" y=\"" << SvgText::number(y)
            << "\" width=\"18\" height=\"12\" " << style << "/>\n";
        return at + 23;
    };
    x = words(swatch(x, "fill=\"#3b4252\""), "display");
    x = words(swatch(x, "fill=\"#d8dee9\" stroke=\"#5e81ac\" stroke-dasharray=\"3\""),
              "visible frame (without menu bar and Dock)");
    x = words(swatch(x, kShownStyle), "PiP window as shown");
    x = words(swatch(x, std::string(kFrameStyle) + " stroke-width=\"2\" stroke-dasharray=\"3\""),
              "its frame as the agent tells it");
    x = words(swatch(x, std::string(kBeforeStyle) + " stroke-dasharray=\"1 2\""), "its size before");
    for (const auto& s : kPathStyles) {
        svg << "<line x1=\"" << SvgText::number(x) << "\" y1=\"" << SvgText::number(y + 6) << "\" x2=\""
            << SvgText::number(x + 22) << "\" y2=\"" << SvgText::number(y + 6) << "\" stroke=\"" << s.colour
            << "\" stroke-width=\"2\"" << (s.dashes ? std::string(" stroke-dasharray=\"") + s.dashes + "\"" : "")
            << " marker-end=\"url(#" << s.id << ")\"/>\n";
        x = words(x + 30, s.legend);
    }
    svg << "</g>\n";
    return {svg.str(), x - 18 - left};
}

// A window's frames from one index to another, without repeats: the last
// step's direction points the arrowhead.
std::vector<Point> centres(const std::vector<Rect>& path, std::size_t from, std::size_t to) {
    std::vector<Point> points;
    for (std::size_t i = from; i <= to && i < path.size(); ++i) {
        const Point p{path[i].midX(), path[i].midY()};
        if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    }
    return points;
}

}  // namespace

std::string desktopPictureSvg(const std::vector<Screen>& screens, const SimAgent& agent, const PathSegments& segments,
                              const std::string& caption, const std::string& time) {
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
    const double captionHeight = 62;  // the caption, the time, the legend
    const double width = bounds.maxX - bounds.minX;
    const double height = bounds.maxY - bounds.minY;
    const double scale = std::min(1.0, 1200 / std::max(width, 1.0));
    const Legend key = legend(margin, margin + 27);
    const double pixelWidth = std::max(width * scale, key.width) + 2 * margin;
    const double pixelHeight = height * scale + 2 * margin + captionHeight;

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << SvgText::number(pixelWidth) << "\" height=\""
        << SvgText::number(pixelHeight) << "\" viewBox=\"0 0 " << SvgText::number(pixelWidth) << " "
        << SvgText::number(pixelHeight) << "\" font-family=\"Helvetica, Arial, sans-serif\">\n"
        << "<title>" << SvgText::escape(caption) << "</title>\n<defs>\n";
    // Arrowheads in the line's own colour, sized by its stroke.
    for (const auto& s : kPathStyles)
        svg << "<marker id=\"" << s.id << "\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"5\" "
            << "markerHeight=\"5\" orient=\"auto\"><path d=\"M0 0 L10 5 L0 10 Z\" fill=\"" << s.colour
            << "\"/></marker>\n";
    svg << "</defs>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#f4f4f6\"/>\n"
        << "<text x=\"" << SvgText::number(margin) << "\" y=\"" << SvgText::number(margin)
        << "\" font-size=\"15\" font-weight=\"bold\" fill=\"#222\">" << SvgText::escape(caption) << "</text>\n"
        << "<text x=\"" << SvgText::number(margin) << "\" y=\"" << SvgText::number(margin + 17)
        << "\" font-size=\"11\" fill=\"#555\">simulated desktop at " << SvgText::escape(time)
        << " (virtual time)</text>\n"
        << key.svg << "<g transform=\"translate(" << SvgText::number(margin - bounds.minX * scale) << " "
        << SvgText::number(margin + captionHeight - bounds.minY * scale) << ") scale(" << SvgText::number(scale)
        << ")\">\n";

    const double stroke = 1 / scale;
    auto dashes = [&](std::initializer_list<double> lengths) {
        std::string text;
        for (double l : lengths) text += (text.empty() ? "" : " ") + SvgText::number(l * stroke);
        return " stroke-dasharray=\"" + text + "\"";
    };
    int index = 1;
    for (const auto& [full, visible] : displays) {
        svg << "<!-- display " << index << " -->\n"
            << rectElement(full,
                           "fill=\"#3b4252\" stroke=\"#222\" stroke-width=\"" + SvgText::number(2 * stroke) + "\"")
            << rectElement(visible, "fill=\"#d8dee9\" stroke=\"#5e81ac\"" + dashes({6}) + " stroke-width=\"" +
                                        SvgText::number(stroke) + "\"");
        svg << label(full.origin + Point{6 * stroke, 6 * stroke}, 12 * stroke,
                     "display " + std::to_string(index) + " " + SvgText::number(full.width()) + "×" +
                         SvgText::number(full.height()));
        ++index;
    }
    for (const auto& w : agent.windows()) {
        if (!w.open) continue;
        // The size it had before, where it had it: the frame it took first.
        if (!w.path.empty() && w.path.front().size != w.frame.size)
            svg << rectElement(w.path.front(), std::string(kBeforeStyle) + dashes({1.5, 3}) + " stroke-width=\"" +
                                                   SvgText::number(1.5 * stroke) + "\"");
        if (auto shown = agent.shownFrame(w))
            svg << rectElement(*shown, std::string(kShownStyle) + " stroke-width=\"" + SvgText::number(stroke) + "\"");
        svg << rectElement(
            w.frame, std::string(kFrameStyle) + dashes({4}) + " stroke-width=\"" + SvgText::number(2 * stroke) + "\"");
        svg << label(w.frame.origin + Point{6 * stroke, 6 * stroke}, 14 * stroke, "PiP " + std::to_string(w.number));
    }
    // Paths on top: where each window's centre went, a line per stretch
    // ending in its arrowhead, closed windows fainter.
    for (const auto& w : agent.windows()) {
        if (w.path.size() < 2) continue;
        std::vector<PathSegment> stretches{PathSegment{}};
        if (const auto found = segments.find(w.number); found != segments.end() && !found->second.empty())
            stretches = found->second;
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            const std::size_t to = i + 1 < stretches.size() ? stretches[i + 1].from : w.path.size() - 1;
            const auto points = centres(w.path, stretches[i].from, to);
            if (points.size() < 2) continue;
            const PathStyle& style = styleOf(stretches[i].kind);
            svg << "<polyline class=\"" << style.id << "\" fill=\"none\" stroke=\"" << style.colour
                << "\" stroke-opacity=\"" << (w.open ? "1" : "0.45") << "\" stroke-width=\""
                << SvgText::number(2 * stroke) << "\"";
            if (style.dashes) {
                std::string scaled;
                std::istringstream lengths(style.dashes);
                for (double l; lengths >> l;) scaled += (scaled.empty() ? "" : " ") + SvgText::number(2 * l * stroke);
                svg << " stroke-dasharray=\"" << scaled << "\"";
            }
            // Beside the line on the same side whichever way it goes: the
            // normal of its direction turned rightwards (or downwards).
            double dx = points.back().x - points.front().x, dy = points.back().y - points.front().y;
            if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
            const double length = std::hypot(dx, dy);
            const Point aside = length > 0
                                    ? Point{-dy / length * style.aside * stroke, dx / length * style.aside * stroke}
                                    : Point{0, 0};
            svg << " marker-end=\"url(#" << style.id << ")\" points=\"";
            for (const auto& p : points)
                svg << SvgText::number(p.x + aside.x) << "," << SvgText::number(p.y + aside.y) << " ";
            svg << "\"/>\n";
        }
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

}  // namespace floatmere::sim
