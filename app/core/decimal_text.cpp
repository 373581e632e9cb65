#include "app/core/decimal_text.hpp"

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

}  // namespace

std::optional<double> parse(std::string_view text) {
    if (!isDecimal(text)) return std::nullopt;
    // The classic locale's decimal point, whatever the process's locale is.
    // (std::from_chars for double is missing from Apple's C++ library.)
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    if (in.fail() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace floatmere::DecimalText
