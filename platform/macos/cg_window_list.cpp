/*
 * Turns an untyped list of window descriptions into typed records. Each entry's fields are looked
 * up first, then checked and converted, and only an entry that passes both stages is added. No
 * state is kept between calls.
 */
#include "platform/macos/cg_window_list.hpp"

#include <limits>

namespace floatmere::macos::CGWindowList {

namespace {

// Checks the range before narrowing, so 2147483648 gives none instead of wrapping to a negative
// number.
std::optional<std::int32_t> int32(const PlistValue& value) {
    const auto n = value.integerValue();
    if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

// CGRect's dictionary form: X, Y, Width and Height, each a number.
std::optional<Rect> rect(const PlistValue& value) {
    const auto* dict = value.dictionaryValue();
    if (!dict) return std::nullopt;
    // A missing key and a value that is not a number both come out as none, so one test below
    // covers all four parts.
    auto number = [dict](const char* key) -> std::optional<double> {
        const auto it = dict->find(key);
        return it == dict->end() ? std::nullopt : it->second.numberValue();
    };
    const auto x = number("X"), y = number("Y"), width = number("Width"), height = number("Height");
    if (!x || !y || !width || !height) return std::nullopt;
    return Rect(*x, *y, *width, *height);
}

// Returns a pointer into the dictionary, without a copy; it is valid only while the dictionary
// lives unchanged.
const PlistValue* entry(const PlistDictionary& dict, const char* key) {
    const auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::vector<WindowInfo>> windows(const PlistValue& descriptions) {
    const PlistArray* list = descriptions.arrayValue();
    if (!list) return std::nullopt;
    std::vector<WindowInfo> result;
    for (const auto& description : *list) {
        const auto* dict = description.dictionaryValue();
        // One item of the wrong kind rejects the whole list, while a dictionary with missing or
        // unusable fields only drops itself.
        if (!dict) return std::nullopt;
        const PlistValue* number = entry(*dict, "kCGWindowNumber");
        const PlistValue* owner = entry(*dict, "kCGWindowOwnerPID");
        const PlistValue* bounds = entry(*dict, "kCGWindowBounds");
        const PlistValue* layer = entry(*dict, "kCGWindowLayer");
        if (!number || !owner || !bounds) continue;
        const auto n = number->integerValue();
        const auto pid = int32(*owner);
        const auto r = rect(*bounds);
        if (!n || !pid || !r) continue;
        // The layer is optional: absent, not an integer or out of 32-bit range, it counts as 0.
        result.push_back(WindowInfo{*n, *pid, *r, layer ? int32(*layer).value_or(0) : 0});
    }
    return result;
}

}  // namespace floatmere::macos::CGWindowList
