#pragma once
// What moved each PiP window along its path: the runner notes the cause of
// each command (the user's mouse, a display change, anything else that ends
// in Floatmere's glide) and splits every window's path where it changes, so
// that the desktop picture can tell a drag from a glide and from a rescue.
#include <cstddef>
#include <map>
#include <vector>

#include "app/core/platform.hpp"
#include "platform/sim/sim_agent.hpp"

namespace floatmere::sim {

enum class PathKind { drag, glide, rescue };

// A stretch of a window's path, from an index of its frames to the next
// stretch's start (or its end).
struct PathSegment {
    std::size_t from = 0;
    PathKind kind = PathKind::glide;
};

// Each window's stretches, by window number.
using PathSegments = std::map<int, std::vector<PathSegment>>;

class PathCauses {
public:
    enum class Cause { drag, glide, displays };

    // The paths started again (at a launch): so do their stretches.
    void restart() { marks_.clear(); }
    // A command of this cause begins: every window's path takes it from its
    // last frame on, and windows without a stretch start with it.
    void begin(Cause cause, const SimAgent& agent);
    // After a command: windows opened meanwhile start with the command's
    // cause, and a window that began to move after a display change is told
    // rescued when its frame then lay less than half on the displays.
    void end(const SimAgent& agent, const std::vector<Screen>& screens);

    PathSegments segments() const;

private:
    struct Mark {
        PathSegment segment;
        bool afterDisplayChange = false;  // rescue or glide: not known until it moves
    };
    void mark(const SimWindow& window, std::size_t from);

    Cause cause_ = Cause::glide;
    std::map<int, std::vector<Mark>> marks_;
};

}  // namespace floatmere::sim
