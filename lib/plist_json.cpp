/*
 * Turns JSON into property-list values and back. JSON comes in by two routes that share the
 * kMaxDepth limit and the signed 64-bit integer range: a recursive walk over a parsed tree, which
 * can leave out or report what does not fit, and a builder fed by parser events, which makes no
 * JSON tree and can only leave out. The way back loses types, since dates, data and non-finite
 * numbers become JSON strings and return as strings.
 */
#include "lib/plist_json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/core/log_format.hpp"

namespace floatmere::PlistJson {

namespace {

using json = nlohmann::json;

// A JSON pointer token: "~" and "/" escaped.
std::string pointerToken(const std::string& key) {
    // Escaping in a single pass keeps the "~" of a fresh "~1" from being escaped again: "a/b~c"
    // becomes "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Serves one conversion: error_ is never cleared, so after a first failure every later call
// returns none.
class Converter {
public:
    explicit Converter(Invalid invalid) : invalid_(invalid) {}

    // None when the value has no property-list form; with fail, error_ says why.
    std::optional<PlistValue> convert(const json& value, const std::string& where, int depth) {
        if (!error_.empty()) return std::nullopt;
        switch (value.type()) {
            case json::value_t::boolean: return PlistValue(value.get<bool>());
            case json::value_t::number_integer: return PlistValue(value.get<std::int64_t>());
            case json::value_t::number_unsigned: {
                const auto u = value.get<std::uint64_t>();
                // The parser delivers non-negative whole numbers as unsigned, so ordinary positive
                // integers pass here too. 9223372036854775807 is kept; one more would turn
                // negative in the cast below.
                if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return invalid("integer out of range", where);
                return PlistValue(static_cast<std::int64_t>(u));
            }
            case json::value_t::number_float: return PlistValue(value.get<double>());
            case json::value_t::string: return PlistValue(value.get<std::string>());
            case json::value_t::array: {
                // The root has depth 0, so exactly kMaxDepth containers may nest. Checking before
                // the loop also bounds the recursion.
                if (depth >= kMaxDepth) return invalid("nested too deeply", where);
                PlistArray array;
                std::size_t index = 0;
                for (const auto& item : value) {
                    // The index counts left-out items too, so an error path names the position in
                    // the JSON. In the result the gap closes: [1,null,2] becomes an array of 1 and
                    // 2.
                    auto converted = convert(item, where + "/" + std::to_string(index++), depth + 1);
                    // An empty result alone is ambiguous, as it may mean left out or failed; only
                    // error_ tells the two apart.
                    if (!error_.empty()) return std::nullopt;
                    if (converted) array.push_back(std::move(*converted));
                }
                return PlistValue(std::move(array));
            }
            case json::value_t::object: {
                if (depth >= kMaxDepth) return invalid("nested too deeply", where);
                PlistDictionary dict;
                for (const auto& [key, item] : value.items()) {
                    auto converted = convert(item, where + "/" + pointerToken(key), depth + 1);
                    if (!error_.empty()) return std::nullopt;
                    if (converted) dict.emplace(key, std::move(*converted));
                }
                return PlistValue(std::move(dict));
            }
            case json::value_t::null: return invalid("null", where);
            default:  // binary values and discarded parses never come out of JSON text
                return invalid("not a JSON value", where);
        }
    }

    const std::string& error() const { return error_; }

private:
    // Unless the mode is fail, error_ stays empty and the caller just skips the value. With fail,
    // {"a/b":[null]} reports "null has no property-list form (at /a~1b/0)".
    std::optional<PlistValue> invalid(const std::string& what, const std::string& where) {
        if (invalid_ == Invalid::fail)
            error_ = what + " has no property-list form (at " + (where.empty() ? "the top" : where) + ")";
        return std::nullopt;
    }

    Invalid invalid_;
    std::string error_;
};

// Builds property-list values from the events of nlohmann's SAX parser.
// Values without a property-list form are left out where they stand; in an
// object the last occurrence of a key decides, as in a parsed tree, even
// when it is left out.
class OmittingBuilder final : public nlohmann::json_sax<json> {
public:
    // Moves the root out, so call it once, after parsing has succeeded.
    std::optional<PlistValue> result() { return std::move(root_); }

    bool null() override { return put(std::nullopt); }
    bool boolean(bool value) override { return put(PlistValue(value)); }
    bool number_integer(number_integer_t value) override { return put(PlistValue(std::int64_t{value})); }
    bool number_unsigned(number_unsigned_t value) override {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return put(std::nullopt);
        return put(PlistValue(static_cast<std::int64_t>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return put(PlistValue(value)); }
    bool string(string_t& value) override { return put(PlistValue(std::move(value))); }
    bool binary(binary_t&) override { return put(std::nullopt); }  // never in JSON text

    bool start_object(std::size_t) override { return start(PlistDictionary{}); }
    bool start_array(std::size_t) override { return start(PlistArray{}); }
    bool key(string_t& key) override {
        // Each open dictionary holds its own pending key, so keys read inside a nested object do
        // not disturb the one its parent is waiting to fill.
        if (skipped_ == 0) open_.back().key = std::move(key);
        return true;
    }
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }

    bool parse_error(std::size_t, const std::string&, const json::exception&) override {
        // A root may already be complete when the error comes, as with stray text after it.
        root_.reset();
        return false;
    }

private:
    struct Open {
        PlistValue container;
        std::string key;  // in a dictionary: the key of the value read next
    };

    bool start(PlistValue container) {
        // Below kMaxDepth only the depth is counted: nothing of it is built.
        if (skipped_ > 0 || open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
            if (skipped_++ == 0) put(std::nullopt);
            return true;
        }
        open_.push_back({std::move(container), {}});
        return true;
    }

    // Closing events carry no identity; they match the innermost open container, and skipped ones
    // are always the innermost.
    bool end() {
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        PlistValue done = std::move(open_.back().container);
        // The container must leave the stack before put runs, so that put finds its parent on top,
        // or an empty stack when it was the root.
        open_.pop_back();
        return put(std::move(done));
    }

    bool put(std::optional<PlistValue> value) {
        if (skipped_ > 0) return true;
        if (open_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Open& parent = open_.back();
        if (auto* array = parent.container.arrayValue()) {
            if (value) array->push_back(std::move(*value));
        } else if (auto* dict = parent.container.dictionaryValue()) {
            // emplace keeps an existing entry, so the old one has to go first. {"a":1,"a":2}
            // yields 2, and {"a":1,"a":null} yields no "a".
            dict->erase(parent.key);
            if (value) dict->emplace(parent.key, std::move(*value));
        }
        return true;
    }

    std::vector<Open> open_;
    std::size_t skipped_ = 0;  // containers open below kMaxDepth
    std::optional<PlistValue> root_;
};

}  // namespace

// None can mean malformed text or a root that was itself left out, such as a bare null.
std::optional<PlistValue> parseOmitting(const std::string& text) {
    OmittingBuilder builder;
    if (!json::sax_parse(text, &builder)) return std::nullopt;
    return builder.result();
}

// When values are left out rather than refused, an empty value with an empty error means the root
// itself had no property-list form.
Conversion fromJson(const nlohmann::json& json, Invalid invalid) {
    Converter converter(invalid);
    auto value = converter.convert(json, "", 0);
    return {std::move(value), converter.error()};
}

nlohmann::json toJson(const PlistValue& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>) {
                // JSON has no notation for these, and nlohmann would write them out as null.
                if (std::isnan(v)) return "NaN";
                if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
                return v;
            } else if constexpr (std::is_same_v<T, PlistDate>) {
                return isoDate(v);
            } else if constexpr (std::is_same_v<T, PlistData>) {
                return base64(v);
            } else if constexpr (std::is_same_v<T, PlistArray>) {
                json array = json::array();
                for (const auto& item : v) array.push_back(toJson(item));
                return array;
            } else if constexpr (std::is_same_v<T, PlistDictionary>) {
                json object = json::object();
                for (const auto& [key, item] : v) object[key] = toJson(item);
                return object;
            } else {
                return v;  // bool, std::int64_t, std::string
            }
        },
        value.storage());
}

std::string isoDate(const PlistDate& date) {
    // Four-digit years only: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59Z.
    constexpr double kFirst = -62135596800.0, kLast = 253402300799.0;
    // NaN has to be caught before the clamp, which would pass it on to an undefined integer cast;
    // it becomes the epoch. The clamped range in microseconds, about 2.5e17 at most, fits 64 bits.
    const double seconds = std::isnan(date.secondsSince1970) ? 0.0 : std::clamp(date.secondsSince1970, kFirst, kLast);
    // Microseconds are as fine as a property-list date is kept.
    const auto total = static_cast<std::int64_t>(std::round(seconds * 1e6));
    std::int64_t whole = total / 1000000;
    std::int64_t fraction = total % 1000000;
    // Division truncates toward zero, so times before 1970 need a borrow. For -0.25 s, whole 0 and
    // fraction -250000 become -1 and 750000, giving 1969-12-31T23:59:59.75Z.
    if (fraction < 0) {
        fraction += 1000000;
        --whole;
    }
    std::string text = LogFormat::isoDate(static_cast<double>(whole));
    if (fraction == 0) return text;
    std::string digits = std::to_string(fraction);
    // Leading zeros carry the place value: 5000 microseconds become "005000", then "005". The
    // trimming loop ends because fraction is not zero here.
    digits.insert(0, 6 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    // Goes in before the last character, so this relies on the text ending in a one-letter zone
    // mark.
    text.insert(text.size() - 1, "." + digits);
    return text;
}

std::string base64(const PlistData& data) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes reserve 8.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for short or empty data.
    for (; i + 2 < data.size(); i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes: 1, 2, 3 give 0, 16, 8, 3, hence
        // "AQID".
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One byte is left over: its 8 bits fill two characters, the second padded with zero bits, so
    // 255 gives "/w==". When the size is a multiple of three, neither branch runs.
    if (i + 1 == data.size()) {
        const std::uint32_t n = data[i] << 16;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        // Two bytes left over fill three characters: 1, 2 give "AQI=".
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace floatmere::PlistJson
