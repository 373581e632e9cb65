#pragma once
// The one motion engine for PiP windows: glides a window to a new top-left
// corner (and size) along the soft ease-out or the spring, one at a time,
// and stops for good when the user takes the window. Its phases and costs:
// docs/architecture.md, "Glides".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/platform.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/pip_holder.hpp"

namespace floatmere {

class PiPGlide {
public:
    enum class Phase { idle, waitingToBeShown, gliding };
    enum class Outcome {
        arrived,      // on its target
        nothingToDo,  // shown where it belongs already
        lost,         // closed, or resized into another window
        notShown,     // the window server never showed it
        stopped,      // by the user's hand or by the next glide
        interrupted,  // the permission went: nothing can be read or moved
    };

    struct Request {
        AXElementRef element;
        // Where the window is; for an opening, the final frame the system
        // opens it at.
        Rect frame;
        Point target;  // top-left corner
        // With a size to take: the frame to end exactly on, position and
        // size gliding together. `target` is where the window goes with its
        // own size when the agent will not take this one.
        std::optional<Rect> sized;
        bool soft = true;
        // An opening: wait to be shown by the agent process `agent` and
        // take over from the system's animation.
        bool opening = false;
        std::optional<std::int32_t> agent;
        // An opening taken up again after an interruption: the window is
        // shown already, and glides from where it is.
        bool resumed = false;
        // Told once, when an opening takes over: the frame shown, the offset
        // to take off and the tick.
        std::function<void(const Rect& shown, Point offset, int ticks)> tookOver;
        // Told when the agent will not take the size (asked whether the
        // size can be set, or by a write that fails), with the size the
        // window keeps; the glide goes on with the position alone. That is
        // final for the window: its later glides keep its size, untold.
        std::function<void(Size asked, Size kept)> sizeRefused;
        // Told once, when the glide ends; `placed` is the frame read back on
        // arrival (none when it cannot be read, or on any other outcome).
        std::function<void(Outcome outcome, int ticks, const std::optional<Rect>& placed)> ended;
    };

    PiPGlide(Clock& clock, WindowServer& windowServer, AgentWindows& windows, PiPHolder& holder);
    // Stops the glide under way; its end is not told.
    ~PiPGlide();
    PiPGlide(const PiPGlide&) = delete;
    PiPGlide& operator=(const PiPGlide&) = delete;

    // Starts gliding; returns at once. While the user holds a window the
    // glide ends at once, stopped, with the window where it is.
    void start(Request request);
    // Stops the glide under way where the window is.
    void stop();
    Phase phase() const;

private:
    struct Motion;
    void tick(Motion& motion);
    // Waiting to be shown: whether the glide takes over on this tick (it
    // may also end, not shown or with nothing to do).
    bool takeOver(Motion& motion);
    // One step of position and size together, `elapsed` since the
    // take-over; false when the agent refused the size, and the step is the
    // position's alone. When the agent was too busy for the size, the
    // window's centre keeps to the path at the size it has, and the next
    // tick tries the size again.
    bool sizeStep(Motion& motion, Size current, double elapsed);
    // One step of the position; the last one lands on the target.
    void positionStep(Motion& motion, Size current, double elapsed);
    void end(Motion& motion, Outcome outcome, const std::optional<Rect>& placed = std::nullopt);
    // Whether the window takes sizes; a refusal is told the first time.
    bool takesSizes(const Request& request);
    // One size step of a resizing glide.
    enum class SizeWrite { made, busy, refused };
    SizeWrite resizeStep(Motion& motion, Size size, Size current);

    Clock& clock_;
    WindowServer& windowServer_;
    AgentWindows& windows_;
    PiPHolder& holder_;
    std::shared_ptr<Motion> current_;
};

}  // namespace floatmere
