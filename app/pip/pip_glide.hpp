#pragma once
// The one motion engine for PiP windows: glides a window to a new top-left
// corner (and size) along the soft ease-out or the spring, one at a time,
// and stops for good when the user takes the window. Its ticks compute the
// frame and hand it to the background writer: the main thread never waits
// for the agent while a window glides. Its phases and costs:
// docs/architecture.md, "Glides".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/core/platform.hpp"
#include "app/pip/agent_windows.hpp"
#include "app/pip/pip_holder.hpp"

namespace floatmere {

class PiPGlide {
public:
    // Landing: the last step is written; the frame it made is read back.
    enum class Phase { idle, waitingToBeShown, gliding, landing };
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

    // Which of a step's two writes goes first: the one that leaves the
    // window at the smaller of the two sizes, so that the frame shown
    // between them lies inside the frame before or the one after, never
    // beyond both.
    static bool sizeFirst(Size from, Size to);

private:
    struct Motion;
    void tick(Motion& motion);
    // Waiting to be shown: whether the glide takes over on this tick (it
    // may also end, not shown or with nothing to do).
    bool takeOver(Motion& motion);
    // The frame of the step `elapsed` after the take-over, handed to the
    // writer; the last one lands.
    void step(Motion& motion, double elapsed);
    void write(Motion& motion, const BackgroundWrite& write);
    // How a written step went.
    void written(Motion& motion, const BackgroundWrite& write, BackgroundWriteResult result);
    // Writes the glide's end again, as it goes now, and reads back what it became.
    void land(Motion& motion);
    // Whether the window is still the one to glide: only its width tells.
    // Read off the main thread on each tick while it waits to be shown,
    // where nothing written would tell that it closed, and after the agent
    // resized a window that glides at its own size.
    void check(Motion& motion);
    void end(Motion& motion, Outcome outcome, const std::optional<Rect>& placed = std::nullopt);
    // `f`, given the motion under way now, as a callback that does nothing
    // once that motion has ended.
    template <typename F>
    auto whileCurrent(F f) {
        return [this, weak = std::weak_ptr<Motion>(current_), f = std::move(f)](auto&&... args) {
            const auto motion = weak.lock();
            if (motion && motion == current_) f(*motion, std::forward<decltype(args)>(args)...);
        };
    }
    // Whether the window takes sizes; a refusal is told the first time.
    bool takesSizes(const Request& request);

    Clock& clock_;
    WindowServer& windowServer_;
    AgentWindows& windows_;
    PiPHolder& holder_;
    std::shared_ptr<Motion> current_;
};

}  // namespace floatmere
