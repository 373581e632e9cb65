#pragma once
// Position memory: where the user last left a PiP window (its centre), on
// any display setup and on each one, and where a newly opened one goes.
// Reads the preferences and the screens afresh on every call and keeps
// nothing else.
#include <optional>
#include <string>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere {

class Placement {
public:
    // The display setups whose own centres are kept, most recently used first.
    static constexpr std::size_t kMaximumSetups = 16;

    Placement(PreferencesDomain& defaults, const Screens& screens) : defaults_(defaults), screens_(screens) {}

    // The standard preferences domain, shared with the settings model.
    PreferencesDomain& defaults() const { return defaults_; }
    // "rememberPosition" and "softOpening": true unless stored as false.
    bool remember() const;
    bool softOpening() const;
    // Stores the frame's centre under "lastCenter" as [x, y], and the same
    // centre for the current display setup under "centersByDisplaySetup".
    void save(const Rect& frame);
    // Top-left position for a new window of this size: centred on the
    // current setup's centre, or on "lastCenter" when the setup has none,
    // kept inside one visible frame. None when position memory is off,
    // nothing usable is stored, or there is no screen.
    std::optional<Point> target(Size size) const;
    // The same, from the current setup's own centre only.
    std::optional<Point> setupTarget(Size size) const;

private:
    std::optional<Point> targetFor(Size size, bool orLastCenter) const;
    std::optional<Point> lastCenter() const;
    std::optional<Point> setupCenter(const std::string& key) const;
    void rememberForSetup(const std::string& key, const PlistArray& point);

    PreferencesDomain& defaults_;
    const Screens& screens_;
};

}  // namespace floatmere
