#pragma once
// Keeps the open PiP window where the user can see it when the displays
// change, and brings it to the display under the pointer on request.
//
// A display change arrives as several notices from the system; the window is
// moved once the display setup has stayed the same for 0.5 s, and not while
// the user holds the window or it is still opening. On the new setup it
// glides to the place the user kept there, at the size kept there if there
// is one; without a place, a window mostly off every visible frame glides
// into the nearest one. A window that is fine where it is stays put.
//
// Owned through a shared_ptr: the delayed checks and the glide's report
// hold it weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/log.hpp"
#include "app/core/platform.hpp"
#include "app/pip/pip_activity.hpp"
#include "app/pip/pip_glide.hpp"
#include "app/pip/pip_lookup.hpp"
#include "app/placement/placement.hpp"

namespace floatmere {

class PiPRelocator : public std::enable_shared_from_this<PiPRelocator> {
public:
    // How long the display setup must stay the same before the window moves.
    static constexpr double kSettleTime = 0.5;

    PiPRelocator(const Platform& platform, PiPLookup& lookup, PiPActivity& activity, PiPGlide& glide,
                 Placement& placement, Log& log);
    PiPRelocator(const PiPRelocator&) = delete;
    PiPRelocator& operator=(const PiPRelocator&) = delete;

    // Follows the display changes from the setup as it is now on.
    void start();
    // Glides the open PiP window onto the display under the pointer, at the
    // same relative place inside its visible frame (at the size kept for
    // this display setup, if there is one), and remembers it there as a drag
    // would.
    void bringHere();
    // Whether there is an open PiP window to bring.
    bool hasWindow() const { return lookup_.openPiPWindow().has_value(); }

private:
    void screensChanged();
    void settle(int change);
    void relocate(const std::vector<Screen>& screens);
    // A glide of the window to `target` at the opening's pace, or to the
    // `sized` frame when there is one; `arrived` is told the frame read back
    // once it is there.
    PiPGlide::Request glideRequest(const PiPWindow& window, Point target, const std::optional<Rect>& sized,
                                   std::function<void(const std::optional<Rect>&)> arrived) const;

    Clock& clock_;
    Screens& screens_;
    const Events& events_;
    PiPLookup& lookup_;
    PiPActivity& activity_;
    PiPGlide& glide_;
    Placement& placement_;
    Log& log_;

    Subscription changes_;
    int change_ = 0;          // counts the notices; only the last one's check acts
    std::string knownSetup_;  // the setup the window was last checked against
};

}  // namespace floatmere
