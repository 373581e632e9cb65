#include "app/placement/placement.hpp"

#include <algorithm>
#include <cmath>

#include "app/core/decimal_text.hpp"
#include "app/placement/display_setup.hpp"
#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

constexpr const char* kLastCenter = "lastCenter";
// Setup key -> centre, in the form of "lastCenter".
constexpr const char* kCentersByDisplaySetup = "centersByDisplaySetup";
// The setup keys of those centres, most recently saved first: a dictionary
// keeps no order of its own.
constexpr const char* kRecentDisplaySetups = "recentDisplaySetups";

// A number, or a text that parses completely as one; only finite values
// name a place.
std::optional<double> coordinate(const PlistValue& v) {
    std::optional<double> value = v.numberValue();
    if (const auto* s = v.stringValue()) {
        // A number's text may carry a leading '+', which the decimal form
        // itself does not take.
        std::string_view text = *s;
        if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
        value = DecimalText::parse(text);
    }
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

// A centre as "lastCenter" holds it: an array of exactly two coordinates.
std::optional<Point> center(const PlistValue& v) {
    const PlistArray* array = v.arrayValue();
    if (!array || array->size() != 2) return std::nullopt;
    const auto x = coordinate((*array)[0]);
    const auto y = coordinate((*array)[1]);
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

}  // namespace

bool Placement::remember() const { return defaults_.boolOr("rememberPosition", true); }

bool Placement::softOpening() const { return defaults_.boolOr("softOpening", true); }

void Placement::save(const Rect& frame) {
    defaults_.setObject(kLastCenter, PlistArray{frame.midX(), frame.midY()});
    const auto screens = screens_.screens();
    if (screens.empty()) return;
    // A setup keeps only places on its own displays: a window that ended
    // with its centre off them (the displays changed under a glide) is
    // remembered at the nearest point of the nearest display.
    const auto displays = PlacementGeometry::fullFrames(screens);
    const Point c = PlacementGeometry::nearestPointOn(frame.center(), displays);
    rememberForSetup(DisplaySetup::key(screens), PlistArray{c.x, c.y});
}

// Rewrites the whole dictionary: entries that name no centre are dropped and
// at most kMaximumSetups are kept, so whatever was stored, this repairs it.
void Placement::rememberForSetup(const std::string& key, const PlistArray& point) {
    const auto stored = defaults_.object(kCentersByDisplaySetup);
    const PlistDictionary* old = stored ? stored->dictionaryValue() : nullptr;
    const auto storedOrder = defaults_.object(kRecentDisplaySetups);
    const PlistArray* recent = storedOrder ? storedOrder->arrayValue() : nullptr;

    std::vector<std::string> order{key};
    auto keep = [&](const std::string& k) {
        if (order.size() >= kMaximumSetups || std::find(order.begin(), order.end(), k) != order.end()) return;
        const auto it = old->find(k);
        if (it != old->end() && center(it->second)) order.push_back(k);
    };
    if (old) {
        if (recent)
            for (const auto& k : *recent)
                if (const std::string* name = k.stringValue()) keep(*name);
        // Setups the order does not name (it was lost or written by hand) come last.
        for (const auto& [k, value] : *old) keep(k);
    }

    PlistDictionary centres;
    PlistArray names;
    for (const auto& k : order) {
        centres[k] = k == key ? PlistValue(point) : old->at(k);
        names.emplace_back(k);
    }
    defaults_.setObject(kCentersByDisplaySetup, centres);
    defaults_.setObject(kRecentDisplaySetups, names);
}

std::optional<Point> Placement::lastCenter() const {
    const auto stored = defaults_.object(kLastCenter);
    return stored ? center(*stored) : std::nullopt;
}

std::optional<Point> Placement::setupCenter(const std::string& key) const {
    const auto stored = defaults_.object(kCentersByDisplaySetup);
    const PlistDictionary* centres = stored ? stored->dictionaryValue() : nullptr;
    if (!centres) return std::nullopt;
    const auto it = centres->find(key);
    return it == centres->end() ? std::nullopt : center(it->second);
}

std::optional<Point> Placement::target(Size size) const { return targetFor(size, true); }

std::optional<Point> Placement::setupTarget(Size size) const { return targetFor(size, false); }

std::optional<Point> Placement::targetFor(Size size, bool orLastCenter) const {
    if (!remember()) return std::nullopt;
    const auto screens = screens_.screens();
    auto c = screens.empty() ? std::nullopt : setupCenter(DisplaySetup::key(screens));
    if (!c && orLastCenter) c = lastCenter();
    if (!c) return std::nullopt;
    return PlacementGeometry::clampedOrigin(*c, size, PlacementGeometry::visibleFrames(screens));
}

}  // namespace floatmere
