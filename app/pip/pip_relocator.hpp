#pragma once
// Keeps the open PiP windows where the user can see them when the displays
// change, and brings one to the display under the pointer on request. When
// it judges: docs/architecture.md, "Display changes".
//
// Owned through a shared_ptr: the delayed checks, the glide's report and
// the wait for the permission hold it weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/core/platform.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/glides.hpp"
#include "app/pip/pip_holder.hpp"
#include "app/placement/placement.hpp"

namespace floatmere {

class PiPRelocator : public std::enable_shared_from_this<PiPRelocator> {
public:
    // How long the display setup must stay the same before the window moves.
    static constexpr double kSettleTime = 0.5;

    PiPRelocator(const Platform& platform, AgentWindows& windows, PiPHolder& holder, Glides& glides,
                 PermissionGate& permission, Placement& placement, Log& log);
    PiPRelocator(const PiPRelocator&) = delete;
    PiPRelocator& operator=(const PiPRelocator&) = delete;

    // Glides in a row before the windows are left as they are.
    static constexpr int kMostRescuesInARow = 8;

    // Follows the display changes from the setup as it is now on, and the
    // rescues asked for.
    void start();
    // Once the application can act (it runs with the permission): a window
    // that the window server showed mostly off every visible frame then is
    // brought back.
    void canAct();
    // Glides the open PiP window onto the display under the pointer, at the
    // same relative place inside its visible frame (at the size kept for
    // this display setup, if there is one), and remembers it there as a drag
    // would.
    void bringHere();
    // Whether there is an open PiP window to bring.
    bool hasWindow() { return windows_.openPiPWindow().has_value(); }

private:
    void screensChanged();
    // Judges the windows: `afterChange` for the notices numbered up to
    // `change` (a later notice makes it moot), else only to rescue.
    void judge(bool afterChange, int change);
    void judgeLater(double delay, bool afterChange, int change);
    // Judges once the permission is back: after the latest change if any
    // judgement waiting asked for that.
    void judgeWhenPermitted(bool afterChange, int change);
    void relocate(const std::vector<Screen>& screens, bool afterChange, bool setupChanged);
    // However one of its glides ends (there, stopped by the next glide or
    // the user, its window gone or unreadable), the windows are looked at
    // again once nothing moves them: another may still be off screen.
    // `arrived` is told the frame read back when the glide got there.
    Glides::Ended afterGlide(std::function<void(const std::optional<Rect>&)> arrived = nullptr);
    // After one of its glides, looks at the windows again once nothing
    // moves them.
    void lookAgain();

    Clock& clock_;
    Screens& screens_;
    const Events& events_;
    AgentWindows& windows_;
    PiPHolder& holder_;
    Glides& glides_;
    PermissionGate& permission_;
    Placement& placement_;
    Log& log_;

    Subscription changes_;
    Subscription rescuesAsked_;
    Subscription permitted_;
    bool waitingAfterChange_ = false;  // what the wait for the permission judges
    int waitingChange_ = 0;
    int change_ = 0;          // counts the notices; only the last one's check acts
    int rescues_ = 0;         // glides since a display change or the user's last word
    std::string knownSetup_;  // the setup the window was last checked against
    // The window last brought here, left where it was brought until the user
    // moves it or the displays change.
    AXElementRef broughtHere_;
};

}  // namespace floatmere
