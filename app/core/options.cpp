#include "app/core/options.hpp"

namespace floatmere {

namespace {

constexpr std::array<Options::Row, Options::kCount> kRows{{
    {Option::freeDragging, "freeDragging", true, true, "Free dragging",
     "Drag the PiP window anywhere — no more snapping to corners.", nullptr},
    {Option::rememberPosition, "rememberPosition", true, true, "Open PiP where I left it",
     "New PiP windows appear at your last position.", nullptr},
    {Option::rememberSize, "rememberSize", true, true, "Open PiP at the size I left it",
     "New PiP windows open as big as you last made one, each in its shape.", nullptr},
    {Option::softOpening, "softOpening", true, true, "Soft opening animation",
     "The video eases gently into its PiP window. Off: macOS's standard animation.", nullptr},
    {Option::showMenuBarIcon, "showMenuBarIcon", true, true, "Show icon in menu bar", "Quick access from the menu bar.",
     "Hidden. Open Safari Floatmere again from Applications to get back here."},
    {Option::openAtLogin, "openAtLogin", false, false, "Open at login",
     "Start Safari Floatmere automatically when you log in.", nullptr},
}};

// Each row sits at its option's index.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].option) != i) return false;
    return true;
}
static_assert(inOrder());

}  // namespace

const std::array<Options::Row, Options::kCount>& Options::all() { return kRows; }

const Options::Row& Options::row(Option option) { return kRows[static_cast<std::size_t>(option)]; }

bool Options::stored(const PreferencesDomain& defaults, Option option) {
    const Row& r = row(option);
    return defaults.boolOr(r.key, r.byDefault);
}

}  // namespace floatmere
