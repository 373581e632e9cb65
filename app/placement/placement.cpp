#include "app/placement/placement.hpp"

#include <cstdlib>

#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

bool boolOrTrue(const PreferencesDomain& defaults, const char* key) {
    const auto stored = defaults.object(key);
    return stored ? stored->boolValue().value_or(true) : true;
}

// A number, or a text that parses completely as one.
std::optional<double> coordinate(const PlistValue& v) {
    if (auto n = v.numberValue()) return n;
    if (const auto* s = v.stringValue()) {
        if (s->empty()) return std::nullopt;
        char* end = nullptr;
        const double d = std::strtod(s->c_str(), &end);
        if (end == s->c_str() + s->size()) return d;
    }
    return std::nullopt;
}

}  // namespace

bool Placement::remember() const { return boolOrTrue(defaults_, "rememberPosition"); }

bool Placement::softOpening() const { return boolOrTrue(defaults_, "softOpening"); }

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
