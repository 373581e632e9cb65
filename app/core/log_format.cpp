#include "app/core/log_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace floatmere::LogFormat {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

}  // namespace

std::string real(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

    // Shortest round-trip digits and exponent, then laid out as Python's repr:
    // positional for 1e-4 <= |v| < 1e16, scientific otherwise.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    if (const auto dot = digits.find('.'); dot != std::string::npos) digits.erase(dot, 1);

    std::string out;
    if (exponent >= -4 && exponent < 16) {
        const int pointPos = exponent + 1;  // digits before the decimal point
        if (pointPos <= 0) {
            out = "0." + std::string(static_cast<size_t>(-pointPos), '0') + digits;
        } else if (static_cast<size_t>(pointPos) >= digits.size()) {
            out = digits + std::string(static_cast<size_t>(pointPos) - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, static_cast<size_t>(pointPos)) + "." + digits.substr(static_cast<size_t>(pointPos));
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    }
    return negative ? "-" + out : out;
}

std::string boolean(bool value) { return value ? "true" : "false"; }

std::string point(Point p) { return "(" + real(p.x) + ", " + real(p.y) + ")"; }

std::string size(Size s) { return "(" + real(s.width) + ", " + real(s.height) + ")"; }

std::string rect(const Rect& r) {
    return "(" + real(r.origin.x) + ", " + real(r.origin.y) + ", " + real(r.size.width) + ", " + real(r.size.height) +
           ")";
}

std::string isoDate(double secondsSince1970) {
    // Held to what a double counts to the second, far past any real date,
    // before it becomes an integer: beyond, the conversion would be undefined.
    constexpr double kLimit = 9007199254740992.0;  // 2^53 s, some 285 million years
    const double held = secondsSince1970 >= -kLimit ? std::min(secondsSince1970, kLimit) : -kLimit;
    const auto whole = static_cast<std::int64_t>(std::floor(held));
    std::int64_t days = whole / 86400;
    std::int64_t rest = whole % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(year), month, day,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return buf;
}

}  // namespace floatmere::LogFormat
