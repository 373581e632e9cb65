/*
 * Reads booleans and numbers by probing the stored variant for one alternative at a time, without
 * throwing on another kind.
 */
#include "app/core/plist_value.hpp"

namespace floatmere {

std::optional<bool> PlistValue::boolValue() const {
    if (const auto* b = std::get_if<bool>(&storage_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> PlistValue::integerValue() const {
    if (const auto* i = std::get_if<std::int64_t>(&storage_)) return *i;
    return std::nullopt;
}

std::optional<double> PlistValue::numberValue() const {
    // Integers beyond 2^53 may be rounded here: 9007199254740993 comes back as 9007199254740992.
    if (const auto* i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&storage_)) return *d;
    return std::nullopt;
}

}  // namespace floatmere
