#pragma once
// Small text helpers shared by the SVG pictures.
#include <string>

namespace floatmere::sim::SvgText {

// A coordinate with at most two decimals and no trailing zeros.
std::string number(double value);
// Text escaped for XML content and attribute values.
std::string escape(const std::string& text);

}  // namespace floatmere::sim::SvgText
