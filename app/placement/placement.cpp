#include "app/placement/placement.hpp"

#include <charconv>
#include <cmath>

#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

// A number, or a text that parses completely as one; only finite values
// name a place.
std::optional<double> coordinate(const PlistValue& v) {
    std::optional<double> value = v.numberValue();
    if (const auto* s = v.stringValue()) {
        // from_chars reads the same text whatever the process's locale; it
        // takes no leading '+', which a number's text may carry.
        const char* first = s->data();
        const char* last = first + s->size();
        if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
        double parsed = 0;
        const auto [end, error] = std::from_chars(first, last, parsed);
        if (first != last && error == std::errc() && end == last) value = parsed;
    }
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

bool Placement::remember() const { return defaults_.boolOr("rememberPosition", true); }

bool Placement::softOpening() const { return defaults_.boolOr("softOpening", true); }

void Placement::save(const Rect& frame) {
    defaults_.setObject("lastCenter", PlistArray{frame.midX(), frame.midY()});
}

std::optional<Point> Placement::target(Size size) const {
    if (!remember()) return std::nullopt;
    const auto stored = defaults_.object("lastCenter");
    const PlistArray* array = stored ? stored->arrayValue() : nullptr;
    if (!array || array->size() != 2) return std::nullopt;
    const auto cx = coordinate((*array)[0]);
    const auto cy = coordinate((*array)[1]);
    if (!cx || !cy) return std::nullopt;

    const auto screens = screens_.screens();
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    std::vector<Rect> visible;
    for (const auto& s : screens) visible.push_back(PlacementGeometry::toDisplaySpace(s.visibleFrame, primaryHeight));
    return PlacementGeometry::clampedOrigin({*cx, *cy}, size, visible);
}

}  // namespace floatmere
