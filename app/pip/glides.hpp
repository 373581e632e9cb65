#pragma once
// Turns what a glide is for into a glide: fills in the motion's request for
// the intent, logs its start and how it went, and tells the caller its end.
#include <functional>
#include <optional>
#include <string>

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/core/subscription.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/glide_intents.hpp"
#include "app/pip/pip_glide.hpp"
#include "app/pip/pip_window.hpp"

namespace floatmere {

class Glides {
public:
    // How a glide ended, with the frame read back on arrival.
    using Ended = std::function<void(PiPGlide::Outcome outcome, const std::optional<Rect>& placed)>;

    Glides(AgentWindows& windows, PiPGlide& glide, PermissionGate& permission, const Placement& placement, Log& log)
        : windows_(windows), glide_(glide), permission_(permission), placement_(placement), log_(log) {}
    Glides(const Glides&) = delete;
    Glides& operator=(const Glides&) = delete;

    // Glides `window`, which has the frame it was found with (for an
    // opening, the final frame the system opens it at), as `plan` says;
    // stops any glide still running. An opening that the permission's going
    // interrupts is taken up again once it is back, to where it goes then
    // (the displays may have changed): at the remembered size, else at the
    // window's own.
    void start(GlideIntents::Kind intent, const PiPWindow& window, const GlideIntents::Plan& plan,
               Ended ended = nullptr);
    // Stops the glide under way where its window is.
    void stop() { glide_.stop(); }
    // The size a plan takes, for the end of a log line; empty without one.
    static std::string sizeText(const GlideIntents::Plan& plan);

private:
    // The request for `window`, where it is now; an opening's final frame
    // is `final`.
    PiPGlide::Request request(GlideIntents::Kind intent, const PiPWindow& window, const Rect& final,
                              const GlideIntents::Plan& plan, Ended ended);
    // The permission is back for an interrupted opening.
    void resume(const AXElementRef& element, const Rect& final, bool soft, const Ended& ended);

    AgentWindows& windows_;
    PiPGlide& glide_;
    PermissionGate& permission_;
    const Placement& placement_;
    Log& log_;
    Subscription resumeWait_;  // an interrupted opening waits for the permission
};

}  // namespace floatmere
