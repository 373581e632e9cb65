#pragma once
// Position memory: where the user last left a PiP window (its centre) and,
// once they have resized one, its size, on any display setup and on each
// one; and where a newly opened one goes, at what size. Reads the
// preferences and the screens afresh on every call and keeps nothing else.
#include <optional>
#include <string>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere {

class Placement {
public:
    // The display setups whose own centres are kept, most recently used first.
    static constexpr std::size_t kMaximumSetups = 16;
    // A window given a remembered size is never narrower than this.
    static constexpr double kMinimumSizedWidth = 160;
    // A stored size with a side beyond this is no window's: larger than any
    // display, in points.
    static constexpr double kLargestSide = 10000;

    Placement(PreferencesDomain& defaults, const Screens& screens) : defaults_(defaults), screens_(screens) {}

    // The standard preferences domain, shared with the settings model.
    PreferencesDomain& defaults() const { return defaults_; }
    // The options as stored now (see Options).
    bool remember() const;
    bool softOpening() const;
    // Sizes are used only while position memory is on as well.
    bool rememberSize() const;
    // Stores the frame's centre under "lastCenter" as [x, y], and the same
    // centre for the current display setup under "centersByDisplaySetup".
    // Once sizes are remembered (a size is stored, in whatever form), the
    // size goes with it: "lastSize" as [width, height], and the same under
    // "sizesByDisplaySetup".
    void save(const Rect& frame);
    // The end of the user's resize: centre and size, whatever was stored.
    void saveWithSize(const Rect& frame);
    // Top-left position for a new window of this size: centred on the
    // current setup's centre, or on "lastCenter" when the setup has none,
    // kept inside one visible frame. None when position memory is off,
    // nothing usable is stored, or there is no screen.
    std::optional<Point> target(Size size) const;
    // The same, from the current setup's own centre only.
    std::optional<Point> setupTarget(Size size) const;
    // The frame for a new window of size `own` when a size is remembered
    // for the current setup (or under "lastSize" when the setup has none):
    // the window's own aspect ratio at the remembered width, fitted into one
    // visible frame and centred as target() centres it. None when sizes or
    // position memory are off, or nothing usable is stored.
    std::optional<Rect> sizedTarget(Size own) const;
    // The same, from the current setup's own centre and size only.
    std::optional<Rect> setupSizedTarget(Size own) const;
    // The size remembered for the current setup, when sizes are used.
    std::optional<Size> setupSize() const;

private:
    std::optional<Point> targetFor(Size size, bool orLastCenter) const;
    std::optional<Rect> sizedTargetFor(Size own, bool orLast) const;
    bool sizesInUse() const;
    std::optional<Point> lastCenter() const;
    std::optional<Point> setupCenter(const std::string& key) const;
    std::optional<Size> lastSize() const;
    std::optional<Size> setupSize(const std::string& key) const;
    void store(const Rect& frame, bool withSize);
    void rememberForSetup(const std::string& key, const PlistArray& point, const std::optional<PlistArray>& size);

    PreferencesDomain& defaults_;
    const Screens& screens_;
};

}  // namespace floatmere
