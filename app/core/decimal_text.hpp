#pragma once
// Reading a real number from text the same way on every platform and in every
// locale.
#include <optional>
#include <string_view>

namespace floatmere::DecimalText {

// The value of a text that is, as a whole, one finite decimal real: an
// optional '-', digits with an optional decimal point (at least one digit),
// and an optional exponent ('e' or 'E', an optional sign, digits). Anything
// else gives none: blanks, a leading '+', hexadecimal, "inf", "nan", a value
// beyond the range of double. A value too small for double's normal range is
// zero (keeping its sign).
std::optional<double> parse(std::string_view text);

}  // namespace floatmere::DecimalText
