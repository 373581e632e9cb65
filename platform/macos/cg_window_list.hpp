#pragma once
// CoreGraphics' window descriptions (CGWindowListCopyWindowInfo) read into
// the seam's typed records. Portable: the list arrives as a property-list
// value, so the reading is tested off a Mac too.
#include <optional>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::macos::CGWindowList {

// The windows of an array of window dictionaries, in its order. An entry
// without an integer number, a 32-bit owner process or complete bounds is
// left out; a list that is not an array of dictionaries is no answer.
std::optional<std::vector<WindowInfo>> windows(const PlistValue& descriptions);

}  // namespace floatmere::macos::CGWindowList
