#pragma once
// Where each kind of glide takes a PiP window, as pure functions of what is
// known: the window's frame, what the placement recalls, the displays.
// Starting the glide and telling how it went is Glides' work.
#include <optional>
#include <vector>

#include "app/core/geometry.hpp"
#include "app/core/platform.hpp"
#include "app/placement/placement.hpp"

namespace floatmere::GlideIntents {

// What a glide is for; each kind has its function below, and Glides tells
// how it goes.
enum class Kind {
    opening,            // a newly opened window, taken over from the system's animation
    newSetup,           // to the place kept for the display setup now
    rescue,             // a window mostly off screen, into the nearest display
    rescueAfterChange,  // the same, found once the displays changed
    bringHere,          // "Bring PiP Here"
};

// A glide's destination and curve.
struct Plan {
    // The top-left corner the window glides to at its own size.
    Point target;
    // With a size to take: the frame it ends on instead, position and size
    // gliding together.
    std::optional<Rect> sized;
    // The soft ease-out, or the spring.
    bool soft = true;

    // Where the window's top-left corner ends.
    Point end() const { return sized ? sized->origin : target; }
};

// A newly opened window, at `final`: to the remembered place at the
// remembered size, or, with the soft opening and nothing remembered, to its
// own place. None: the system's own opening stays as it is.
std::optional<Plan> opening(const Rect& final, const Placement::Recall& remembered, bool soft);
// The displays changed to a setup that kept a place (`kept`, for this
// setup only): there, at the size kept there unless the window keeps its
// own (`keepsItsSize`). None when nothing is kept or the window is there,
// or centred where the user left it on this setup.
std::optional<Plan> newSetup(const Rect& window, const Placement::Recall& kept, bool keepsItsSize, bool soft);
// A window mostly off every visible frame: into the nearest one that can
// hold half of it, else the nearest. None when it is not, or cannot come
// closer, or would not be more on screen there (it is larger than the frame).
std::optional<Plan> rescue(const Rect& window, const std::vector<Rect>& visible, bool soft);
// "Bring PiP Here": onto the display under `pointer` (global display space),
// at the same relative place inside its visible frame, at the size `kept`
// for this setup, if there is one, fitted into that frame as an opening is;
// a window larger than the frame is fitted to it as well. One that keeps
// its own size (`keepsItsSize`), and does not fit, is centred on the frame,
// which is where `target` takes it when the agent refuses the size on the
// way. None without displays.
std::optional<Plan> bringHere(const Rect& window, Point pointer, const std::vector<Screen>& screens,
                              const std::optional<Size>& kept, bool keepsItsSize, bool soft);
// The visible frame of the display that "Bring PiP Here" takes a window to.
std::optional<Rect> bringHereFrame(Point pointer, const std::vector<Screen>& screens);
// The window is where the plan takes it, at that size.
bool alreadyThere(const Rect& window, const Plan& plan);

}  // namespace floatmere::GlideIntents
