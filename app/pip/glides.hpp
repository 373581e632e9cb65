#pragma once
// Turns what a glide is for into a glide: fills in the motion's request for
// the intent, logs its start and how it went, and tells the caller its end.
#include <functional>
#include <optional>
#include <string>

#include "app/core/log.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/glide_intents.hpp"
#include "app/pip/pip_glide.hpp"
#include "app/pip/pip_window.hpp"

namespace floatmere {

class Glides {
public:
    // How a glide ended, with the frame read back on arrival.
    using Ended = std::function<void(PiPGlide::Outcome outcome, const std::optional<Rect>& placed)>;

    Glides(AgentWindows& windows, PiPGlide& glide, Log& log) : windows_(windows), glide_(glide), log_(log) {}
    Glides(const Glides&) = delete;
    Glides& operator=(const Glides&) = delete;

    // Glides `window`, which has the frame it was found with (for an
    // opening, the final frame the system opens it at), as `plan` says;
    // stops any glide still running.
    void start(GlideIntents::Kind intent, const PiPWindow& window, const GlideIntents::Plan& plan,
               Ended ended = nullptr);
    // Stops the glide under way where its window is.
    void stop() { glide_.stop(); }
    // The size a plan takes, for the end of a log line; empty without one.
    static std::string sizeText(const GlideIntents::Plan& plan);

private:
    AgentWindows& windows_;
    PiPGlide& glide_;
    Log& log_;
};

}  // namespace floatmere
