#pragma once
// Glides an open PiP window from where it is to a new position, along the
// opening animation's curves: the soft ease-out or the spring. One glide at a
// time; the next one stops the one under way where it is.
#include <functional>
#include <memory>
#include <optional>

#include "app/core/platform.hpp"
#include "app/pip/pip_lookup.hpp"

namespace floatmere {

class PiPGlide {
public:
    // Told with the frame read back once the window is on its target (none
    // when it cannot be read); not told when the glide stops before.
    using Done = std::function<void(const std::optional<Rect>& placed)>;

    // `userHolds` says whether the user has the window in hand (a press or a
    // drag): the glide then stops where it is and leaves the window to them.
    PiPGlide(Clock& clock, PiPLookup& lookup, std::function<bool()> userHolds);
    ~PiPGlide();
    PiPGlide(const PiPGlide&) = delete;
    PiPGlide& operator=(const PiPGlide&) = delete;

    // Glides `window` until its top-left corner is on `target`; returns at once.
    void start(const PiPWindow& window, Point target, bool soft, Done done);

private:
    struct Move;
    void tick(Move& move, Timer& timer);

    Clock& clock_;
    PiPLookup& lookup_;
    std::function<bool()> userHolds_;
    std::shared_ptr<Timer> timer_;
};

}  // namespace floatmere
