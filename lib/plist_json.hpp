#pragma once
// Property-list values as JSON and back, the way every JSON-speaking part of
// Floatmere maps them: true/false <-> boolean, an integer literal <-> integer,
// a literal with a fraction or an exponent <-> real, string, array, object <->
// dictionary. JSON has no dates, no data and no non-finite numbers, so those
// go out in text form: a date as an ISO 8601 UTC date-time (whole seconds, or
// with up to six fractional digits when it has a fraction; years held to 0001
// to 9999), data as base64 (standard alphabet, padded), NaN and the infinities
// as "NaN", "Infinity" and "-Infinity". JSON's null has no property-list form.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/plist_value.hpp"

namespace floatmere::PlistJson {

// How deep arrays and objects may nest before a value counts as invalid; far
// deeper than any setting, shallow enough for the stack.
inline constexpr int kMaxDepth = 256;

// What to do with a JSON value that has no property-list form: a null, an
// integer outside the signed 64-bit range, or nesting deeper than kMaxDepth.
enum class Invalid {
    fail,  // the whole conversion fails
    omit,  // the value is left out of its array or object
};

struct Conversion {
    std::optional<PlistValue> value;  // none when the conversion failed (or the root was omitted)
    std::string error;                // with fail: what and where, as a JSON pointer
};

Conversion fromJson(const nlohmann::json& json, Invalid invalid = Invalid::fail);

// JSON text straight to property-list values, as fromJson with Invalid::omit
// converts its parsed tree, but without building that tree: nesting deeper
// than kMaxDepth is skipped as it is read, so memory stays bounded by the
// text however deep it nests. None when the text is not JSON (strictly: one
// value, valid UTF-8) or its root has no property-list form.
std::optional<PlistValue> parseOmitting(const std::string& text);

nlohmann::json toJson(const PlistValue& value);

// The text forms on their own.
std::string isoDate(const PlistDate& date);
std::string base64(const PlistData& data);

}  // namespace floatmere::PlistJson
