#pragma once
// Position memory: where the user last left a PiP window (its centre) and,
// once they have resized one, its size, on any display setup and on each
// one; and where a newly opened one goes, at what size. Reads the
// preferences and the screens afresh on every call and keeps nothing else.
#include <cstddef>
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
    // Widths closer than this are the same: an agent may round a size.
    static constexpr double kSameWidth = 0.5;

    Placement(PreferencesDomain& defaults, const Screens& screens) : defaults_(defaults), screens_(screens) {}

    // The options as stored now (see Options).
    bool remember() const;
    bool softOpening() const;
    // Sizes are used only while position memory is on as well.
    bool rememberSize() const;
    // Stores the frame's centre under "lastCenter" as [x, y], and the same
    // centre for the current display setup under "centersByDisplaySetup".
    // Once sizes are remembered (a size is stored, in whatever form), a
    // frame at the width the user chose stores its size with it: "lastSize"
    // as [width, height], and the same under "sizesByDisplaySetup".
    void save(const Rect& frame);
    // The end of the user's resize: centre and size, whatever was stored.
    void saveWithSize(const Rect& frame);
    // Which memory a query draws on: what the current display setup kept,
    // or that and, where it kept nothing, what was kept last on any setup.
    enum class Scope { anySetup, thisSetup };
    // What is remembered for a window of size `own`.
    struct Recall {
        // Its top-left corner, centred on the kept centre and kept inside one
        // visible frame. None when position memory is off, nothing usable is
        // stored, or there is no screen.
        std::optional<Point> origin;
        // With size memory: the frame at the kept width in the window's own
        // aspect ratio, fitted into one visible frame and centred as `origin`.
        std::optional<Rect> sized;
        // With size memory: the size kept.
        std::optional<Size> size;
        // The kept centre itself, where the user left a window.
        std::optional<Point> center = std::nullopt;
    };
    Recall recall(Size own, Scope scope) const;
    // The size the user last gave a window from its edge, whether or not
    // sizes are remembered.
    std::optional<Size> lastSize() const;

    // What a forgetting removed.
    struct Forgotten {
        std::string setup;  // the display setup's key (thisSetup)
        bool lastCenter = false;
        bool lastSize = false;
        std::size_t setupCenters = 0;  // display setups whose centre went
        std::size_t setupSizes = 0;    // display setups whose size went
    };
    // thisSetup: the current display setup's centre and size, and its name
    // among the recent setups; what was kept last on any setup stays.
    // anySetup: everything remembered, of every setup and the last. Windows
    // are not moved: only later openings find nothing.
    Forgotten forget(Scope scope);

private:
    std::optional<Point> lastCenter() const;
    std::optional<Point> setupCenter(const std::string& key) const;
    std::optional<Size> setupSize(const std::string& key) const;
    void store(const Rect& frame, const std::optional<Size>& size);
    void rememberForSetup(const std::string& key, const PlistArray& point, const std::optional<PlistArray>& size);

    PreferencesDomain& defaults_;
    const Screens& screens_;
};

}  // namespace floatmere
