#pragma once
// Position memory: where the user last left a PiP window (its centre) and
// where a newly opened one goes. Reads the preferences and the screens afresh
// on every call and keeps nothing else.
#include <optional>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere {

class Placement {
public:
    Placement(PreferencesDomain& defaults, const Screens& screens)
        : defaults_(defaults), screens_(screens) {}

    // The standard preferences domain, shared with the settings model.
    PreferencesDomain& defaults() const { return defaults_; }
    // "rememberPosition" and "softOpening": true unless stored as false.
    bool remember() const;
    bool softOpening() const;
    // Stores the frame's centre under "lastCenter" as [x, y].
    void save(const Rect& frame);
    // Top-left position for a new window of this size; none when position
    // memory is off, nothing usable is stored, or there is no screen.
    std::optional<Point> target(Size size) const;

private:
    PreferencesDomain& defaults_;
    const Screens& screens_;
};

}  // namespace floatmere
