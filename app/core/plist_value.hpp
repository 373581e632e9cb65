#pragma once
// A property-list value: what crosses the preferences seam and the extension's
// message seam. Stored values may be of any of these kinds, so every reader
// checks the kind it expects instead of assuming it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace floatmere {

class PlistValue;

using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::map<std::string, PlistValue>;
using PlistData = std::vector<std::uint8_t>;

// A date as seconds since 1970-01-01T00:00:00Z.
struct PlistDate {
    double secondsSince1970 = 0;
    friend bool operator==(const PlistDate&, const PlistDate&) = default;
};

class PlistValue {
public:
    using Storage =
        std::variant<bool, std::int64_t, double, std::string, PlistDate, PlistData, PlistArray, PlistDictionary>;

    PlistValue() : storage_(PlistDictionary{}) {}
    PlistValue(bool v) : storage_(v) {}
    PlistValue(int v) : storage_(static_cast<std::int64_t>(v)) {}
    PlistValue(std::int64_t v) : storage_(v) {}
    PlistValue(double v) : storage_(v) {}
    PlistValue(const char* v) : storage_(std::string(v)) {}
    PlistValue(std::string v) : storage_(std::move(v)) {}
    PlistValue(PlistDate v) : storage_(v) {}
    PlistValue(PlistData v) : storage_(std::move(v)) {}
    PlistValue(PlistArray v) : storage_(std::move(v)) {}
    PlistValue(PlistDictionary v) : storage_(std::move(v)) {}

    bool isBool() const { return std::holds_alternative<bool>(storage_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(storage_); }
    bool isReal() const { return std::holds_alternative<double>(storage_); }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return std::holds_alternative<std::string>(storage_); }
    bool isDate() const { return std::holds_alternative<PlistDate>(storage_); }
    bool isData() const { return std::holds_alternative<PlistData>(storage_); }
    bool isArray() const { return std::holds_alternative<PlistArray>(storage_); }
    bool isDictionary() const { return std::holds_alternative<PlistDictionary>(storage_); }

    // Each accessor answers only for its own kind; no conversion between kinds.
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> integerValue() const;
    // A number of either kind as a double.
    std::optional<double> numberValue() const;
    const std::string* stringValue() const { return std::get_if<std::string>(&storage_); }
    const PlistDate* dateValue() const { return std::get_if<PlistDate>(&storage_); }
    const PlistData* dataValue() const { return std::get_if<PlistData>(&storage_); }
    const PlistArray* arrayValue() const { return std::get_if<PlistArray>(&storage_); }
    const PlistDictionary* dictionaryValue() const { return std::get_if<PlistDictionary>(&storage_); }
    PlistArray* arrayValue() { return std::get_if<PlistArray>(&storage_); }
    PlistDictionary* dictionaryValue() { return std::get_if<PlistDictionary>(&storage_); }

    const Storage& storage() const { return storage_; }

    friend bool operator==(const PlistValue&, const PlistValue&) = default;

private:
    Storage storage_;
};

}  // namespace floatmere
