#pragma once
// The options the user switches, as one table: each option's preferences
// key (also the name its switch goes by), its default, and the title and
// subtitle the settings window shows. The settings model, the placement and
// the settings window all read this table.
#include <array>
#include <cstddef>

#include "app/core/platform.hpp"

namespace floatmere {

enum class Option { freeDragging, rememberPosition, rememberSize, softOpening, showMenuBarIcon, openAtLogin };

namespace Options {

struct Row {
    Option option;
    const char* key;
    // Kept in the standard preferences domain under `key`; otherwise the
    // system keeps it (the login item).
    bool stored;
    bool byDefault;
    const char* title;
    const char* subtitle;
    // Shown instead of the subtitle while the option is off, when there is one.
    const char* subtitleWhenOff;
};

inline constexpr std::size_t kCount = 6;

// In the order the settings window shows them.
const std::array<Row, kCount>& all();
const Row& row(Option option);
// An option as stored: the boolean under its key, or its default when the
// key is absent or holds anything else.
bool stored(const PreferencesDomain& defaults, Option option);

}  // namespace Options

}  // namespace floatmere
