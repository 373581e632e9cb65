/*
 * Sorts the frames as arrays of four numbers and writes them out with to_chars, which ignores the
 * locale, so a key stored under one language setting is found under another.
 */
#include "app/placement/display_setup.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace floatmere::DisplaySetup {

namespace {

std::string number(double value) {
    std::array<char, 32> text{};
    // + 0.0 turns -0 into 0: one frame, one key.
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value + 0.0);
    return error == std::errc() ? std::string(text.data(), end) : std::string("?");
}

}  // namespace

std::string key(const std::vector<Screen>& screens) {
    std::vector<std::array<double, 4>> frames;
    // Only the full frame counts: a change of the visible frame alone leaves the key as it is.
    for (const auto& s : screens) frames.push_back({s.frame.minX(), s.frame.minY(), s.frame.width(), s.frame.height()});
    std::sort(frames.begin(), frames.end());
    std::string text;
    for (const auto& f : frames) {
        if (!text.empty()) text += ';';
        text += number(f[0]) + ',' + number(f[1]) + ',' + number(f[2]) + ',' + number(f[3]);
    }
    return text;
}

}  // namespace floatmere::DisplaySetup
