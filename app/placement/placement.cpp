#include "app/placement/placement.hpp"

#include <algorithm>
#include <cmath>

#include "app/core/decimal_text.hpp"
#include "app/core/options.hpp"
#include "app/placement/display_setup.hpp"
#include "app/placement/placement_geometry.hpp"

namespace floatmere {

namespace {

constexpr const char* kLastCenter = "lastCenter";
// Setup key -> centre, in the form of "lastCenter".
constexpr const char* kCentersByDisplaySetup = "centersByDisplaySetup";
constexpr const char* kLastSize = "lastSize";
// Setup key -> size, in the form of "lastSize", for the setups that
// "centersByDisplaySetup" keeps: an older Floatmere reads and writes the
// centres as before and never sees the sizes.
constexpr const char* kSizesByDisplaySetup = "sizesByDisplaySetup";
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

bool isWindowSize(Size s) {
    return s.width > 0 && s.height > 0 && s.width <= Placement::kLargestSide && s.height <= Placement::kLargestSide;
}

// A size as "lastSize" holds it: an array of exactly two coordinates, as a
// centre is, that a window can measure.
std::optional<Size> storedSize(const PlistValue& v) {
    const auto pair = center(v);
    if (!pair || !isWindowSize({pair->x, pair->y})) return std::nullopt;
    return Size{pair->x, pair->y};
}

// How many entries a stored dictionary holds; 0 for anything else.
std::size_t entries(const std::optional<PlistValue>& stored) {
    const PlistDictionary* d = stored ? stored->dictionaryValue() : nullptr;
    return d ? d->size() : 0;
}

// The size a stored dictionary holds for a setup.
std::optional<Size> storedSize(const std::optional<PlistValue>& dictionary, const std::string& key) {
    const PlistDictionary* d = dictionary ? dictionary->dictionaryValue() : nullptr;
    if (!d) return std::nullopt;
    const auto it = d->find(key);
    return it == d->end() ? std::nullopt : storedSize(it->second);
}

}  // namespace

bool Placement::remember() const { return Options::stored(defaults_, Option::rememberPosition); }

bool Placement::softOpening() const { return Options::stored(defaults_, Option::softOpening); }

bool Placement::rememberSize() const { return Options::stored(defaults_, Option::rememberSize); }

// Until the user first resizes a PiP window, sizes are the agent's own and
// none is stored: a drag keeps the centre alone, as it always did. After
// that, a drag keeps the size the user chose: the window's size goes with
// the centre only at the width chosen (for this setup, else last), and never
// when the agent kept its own, or it was fitted to a display, or sizes were
// not used. Sizes stored in a form that names none are repaired.
void Placement::save(const Rect& frame) {
    if (!defaults_.object(kLastSize) && !defaults_.object(kSizesByDisplaySetup)) return store(frame, std::nullopt);
    const auto screens = screens_.screens();
    auto chosen = screens.empty() ? std::nullopt : setupSize(DisplaySetup::key(screens));
    if (!chosen) chosen = lastSize();
    // At the width the user chose, give or take the agent's rounding, the
    // window's shape is kept at exactly that width; at any other width (the
    // agent's own, or one fitted to a display) the size stays as chosen.
    if (!chosen) return store(frame, frame.size);
    if (std::abs(chosen->width - frame.width()) >= kSameWidth) return store(frame, std::nullopt);
    store(frame, Size{chosen->width, frame.height() * chosen->width / frame.width()});
}

void Placement::saveWithSize(const Rect& frame) { store(frame, frame.size); }

void Placement::store(const Rect& frame, const std::optional<Size>& size) {
    defaults_.setObject(kLastCenter, PlistArray{frame.midX(), frame.midY()});
    std::optional<PlistArray> measured;
    if (size && isWindowSize(*size)) {
        measured = PlistArray{size->width, size->height};
        defaults_.setObject(kLastSize, *measured);
    }
    const auto screens = screens_.screens();
    if (screens.empty()) return;
    // A setup keeps only places on its own displays: a window that ended
    // with its centre off them (the displays changed under a glide) is
    // remembered at the nearest point of the nearest display.
    const auto displays = PlacementGeometry::fullFrames(screens);
    const Point c = PlacementGeometry::nearestPointOn(frame.center(), displays);
    rememberForSetup(DisplaySetup::key(screens), PlistArray{c.x, c.y}, measured);
}

// Rewrites the whole dictionary: entries that name no centre are dropped and
// at most kMaximumSetups are kept, so whatever was stored, this repairs it.
// With a size, the sizes are rewritten alike, for the setups kept.
void Placement::rememberForSetup(const std::string& key, const PlistArray& point,
                                 const std::optional<PlistArray>& measured) {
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
    if (measured) {
        const auto storedSizes = defaults_.object(kSizesByDisplaySetup);
        PlistDictionary sizes;
        for (const auto& k : order) {
            if (k == key) {
                sizes[k] = *measured;
            } else if (const auto kept = storedSize(storedSizes, k)) {
                sizes[k] = PlistArray{kept->width, kept->height};
            }
        }
        defaults_.setObject(kSizesByDisplaySetup, sizes);
    }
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

std::optional<Size> Placement::lastSize() const {
    const auto stored = defaults_.object(kLastSize);
    return stored ? storedSize(*stored) : std::nullopt;
}

std::optional<Size> Placement::setupSize(const std::string& key) const {
    return storedSize(defaults_.object(kSizesByDisplaySetup), key);
}

Placement::Forgotten Placement::forget(Scope scope) {
    Forgotten forgotten;
    if (scope == Scope::anySetup) {
        forgotten.lastCenter = defaults_.object(kLastCenter).has_value();
        forgotten.lastSize = defaults_.object(kLastSize).has_value();
        forgotten.setupCenters = entries(defaults_.object(kCentersByDisplaySetup));
        forgotten.setupSizes = entries(defaults_.object(kSizesByDisplaySetup));
        for (const char* key :
             {kLastCenter, kLastSize, kCentersByDisplaySetup, kSizesByDisplaySetup, kRecentDisplaySetups})
            if (defaults_.object(key)) defaults_.removeObject(key);
        return forgotten;
    }
    const auto screens = screens_.screens();
    if (screens.empty()) return forgotten;
    forgotten.setup = DisplaySetup::key(screens);
    // Removes the setup's entry; a dictionary left empty goes altogether, as
    // if nothing had ever been kept per setup.
    auto dropFrom = [&](const char* key) {
        const auto stored = defaults_.object(key);
        const PlistDictionary* old = stored ? stored->dictionaryValue() : nullptr;
        if (!old || !old->count(forgotten.setup)) return false;
        PlistDictionary kept = *old;
        kept.erase(forgotten.setup);
        if (kept.empty())
            defaults_.removeObject(key);
        else
            defaults_.setObject(key, kept);
        return true;
    };
    forgotten.setupCenters = dropFrom(kCentersByDisplaySetup) ? 1 : 0;
    forgotten.setupSizes = dropFrom(kSizesByDisplaySetup) ? 1 : 0;
    const auto storedOrder = defaults_.object(kRecentDisplaySetups);
    if (const PlistArray* recent = storedOrder ? storedOrder->arrayValue() : nullptr) {
        PlistArray kept;
        for (const auto& name : *recent)
            if (const std::string* s = name.stringValue(); !s || *s != forgotten.setup) kept.push_back(name);
        if (kept.empty())
            defaults_.removeObject(kRecentDisplaySetups);
        else if (kept.size() != recent->size())
            defaults_.setObject(kRecentDisplaySetups, kept);
    }
    return forgotten;
}

Placement::Recall Placement::recall(Size own, Scope scope) const {
    Recall recalled;
    if (!remember()) return recalled;
    const bool orLast = scope == Scope::anySetup;
    const auto screens = screens_.screens();
    const std::string key = screens.empty() ? std::string() : DisplaySetup::key(screens);
    auto c = screens.empty() ? std::nullopt : setupCenter(key);
    if (!c && orLast) c = lastCenter();
    const auto visible = PlacementGeometry::visibleFrames(screens);
    recalled.center = c;
    if (c) recalled.origin = PlacementGeometry::clampedOrigin(*c, own, visible);
    if (!rememberSize() || screens.empty()) return recalled;
    recalled.size = setupSize(key);
    if (!recalled.size && orLast) recalled.size = lastSize();
    if (c && recalled.size && own.width > 0 && own.height > 0)
        recalled.sized = PlacementGeometry::sizedFrame(*c, recalled.size->width, own, visible, kMinimumSizedWidth);
    return recalled;
}

}  // namespace floatmere
