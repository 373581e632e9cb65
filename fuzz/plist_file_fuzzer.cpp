// Fuzzes the property-list reader on any bytes, as any program of the user
// can write them into the group's preferences file: a value read is written
// again, as the extension host does after a change, and must read back the
// same (a date to within the microsecond libplist may cut from it the first
// time), and exactly the same from then on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/plist_file.hpp"
#include "lib/plist_json.hpp"

using namespace floatmere;

namespace {

// The same value, NaN equal to itself and dates to within a microsecond.
bool same(const PlistValue& a, const PlistValue& b) {
    if (a.isDate() && b.isDate())
        return std::abs(a.dateValue()->secondsSince1970 - b.dateValue()->secondsSince1970) < 1.5e-6;
    if (a.isReal() && b.isReal() && std::isnan(*a.numberValue()) && std::isnan(*b.numberValue())) return true;
    if (a.isArray() && b.isArray()) {
        const auto &x = *a.arrayValue(), &y = *b.arrayValue();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i])) return false;
        return true;
    }
    if (a.isDictionary() && b.isDictionary()) {
        const auto &x = *a.dictionaryValue(), &y = *b.dictionaryValue();
        if (x.size() != y.size()) return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !same(i->second, j->second)) return false;
        return true;
    }
    return a == b;
}

// The value as the extension host sends it, NaN and dates in text form.
std::string jsonText(const PlistValue& value) {
    return PlistJson::toJson(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = plistfile::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const auto once = plistfile::parse(plistfile::encodeBinary(*value));
    if (!once || !same(*once, *value)) std::abort();
    const auto twice = plistfile::parse(plistfile::encodeBinary(*once));
    if (!twice || jsonText(*twice) != jsonText(*once)) std::abort();
    return 0;
}
