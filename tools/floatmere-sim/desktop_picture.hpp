#pragma once
// An SVG picture of the simulated desktop: a caption and a legend, the
// displays (full and visible frames), the open PiP windows (shown and
// accessibility frames, and the size each had before when it changed) and
// the path each window took, drags, glides and rescues told apart, each
// stretch ending in an arrowhead.
#include <string>
#include <vector>

#include "app/core/platform.hpp"
#include "platform/sim/sim_agent.hpp"
#include "tools/floatmere-sim/path_causes.hpp"

namespace floatmere::sim {

std::string desktopPictureSvg(const std::vector<Screen>& screens, const SimAgent& agent, const PathSegments& segments,
                              const std::string& caption, const std::string& time);

}  // namespace floatmere::sim
