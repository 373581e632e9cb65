#pragma once
// Keeps the open PiP windows where the user can see them when the displays
// change, and brings one to the display under the pointer on request.
//
// A display change arrives as several notices from the system; the windows
// are judged once the display setup has stayed the same for 0.5 s, against
// where they are then and against the setup as it stands, and not while the
// user holds a window, the button is down or a window is still opening (then
// 0.5 s later), nor without the Accessibility permission (then as soon as it
// is back). On a new setup the window glides to the place the user kept
// there, at the size kept there if there is one; otherwise, or without one, a window mostly off every visible frame
// glides into the nearest one. A window that is fine where it is stays put.
// The same rescue runs once the user lets go of a window whose glide their
// press stopped, and at launch for a window found off screen.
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

    // How often a judgement that waits for the Accessibility permission asks for it.
    static constexpr double kPermissionRecheck = 2.0;
    // Glides in a row before the windows are left as they are.
    static constexpr int kMostRescuesInARow = 8;

    // Follows the display changes from the setup as it is now on.
    void start();
    // Once the application can act (it runs with the permission): the
    // agent's windows as the window server shows them. One mostly off every
    // visible frame is brought back.
    void canAct(const std::vector<Rect>& agentWindows);
    // Glides the open PiP window onto the display under the pointer, at the
    // same relative place inside its visible frame (at the size kept for
    // this display setup, if there is one), and remembers it there as a drag
    // would.
    void bringHere();
    // Whether there is an open PiP window to bring.
    bool hasWindow() const { return lookup_.openPiPWindow().has_value(); }

private:
    void screensChanged();
    // Judges the windows: `afterChange` for the notices numbered up to
    // `change` (a later notice makes it moot), else only to rescue.
    void judge(bool afterChange, int change);
    void judgeLater(double delay, bool afterChange, int change);
    void relocate(const std::vector<Screen>& screens, bool afterChange, bool setupChanged);
    // A glide of the window to `target` at the opening's pace, or to the
    // `sized` frame when there is one; `arrived` is told the frame read back
    // once it is there.
    PiPGlide::Request glideRequest(const PiPWindow& window, Point target, const std::optional<Rect>& sized,
                                   std::function<void(const std::optional<Rect>&)> arrived);
    // After one of its glides, looks at the windows again once nothing
    // moves them.
    void lookAgain();

    Clock& clock_;
    Screens& screens_;
    const Events& events_;
    Accessibility& accessibility_;
    PiPLookup& lookup_;
    PiPActivity& activity_;
    PiPGlide& glide_;
    Placement& placement_;
    Log& log_;

    Subscription changes_;
    int change_ = 0;          // counts the notices; only the last one's check acts
    int rescues_ = 0;         // glides since a display change or the user's last word
    std::string knownSetup_;  // the setup the window was last checked against
};

}  // namespace floatmere
