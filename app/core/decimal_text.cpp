#include "app/core/decimal_text.hpp"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace floatmere::DecimalText {

namespace {

// Whether the text has exactly the decimal form; the standard streams accept
// more (hexadecimal, "inf", "nan"), and not the same more in every library.
bool isDecimal(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// Whether a decimal text whose digits are not all zero lies below 1 in
// magnitude: the power of ten of its first significant digit is negative.
// Only the sign matters, so a long exponent saturates.
bool belowOne(std::string_view text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    long long power = -1;
    bool significant = false;
    bool fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            fraction = true;
        } else if (!significant) {
            if (text[i] != '0')
                significant = true;
            else if (fraction)
                --power;
            if (significant && !fraction) power = 0;
        } else if (!fraction) {
            ++power;
        }
    }
    long long exponent = 0;
    if (i < text.size()) {
        const bool negative = text[++i] == '-';
        if (text[i] == '-' || text[i] == '+') ++i;
        for (; i < text.size(); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    return power + exponent < 0;
}

}  // namespace

std::optional<double> parse(std::string_view text) {
    if (!isDecimal(text)) return std::nullopt;
    // The classic locale's decimal point, whatever the process's locale is.
    // (std::from_chars for double is missing from Apple's C++ library.)
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // Magnitudes below the normal range of double are zero here: the
    // standard libraries disagree on them (GCC's keeps what strtod gives,
    // LLVM's fails), and a position that small is no position at all.
    const double zero = text.starts_with('-') ? -0.0 : 0.0;
    if (in.fail()) return belowOne(text) ? std::optional(zero) : std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    if (std::fpclassify(value) == FP_SUBNORMAL) return zero;
    return value;
}

}  // namespace floatmere::DecimalText
