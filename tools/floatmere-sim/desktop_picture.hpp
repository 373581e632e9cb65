#pragma once
// An SVG picture of the simulated desktop: displays (full and visible
// frames), the open PiP windows (shown and accessibility frames) and the path
// each window's accessibility frame took.
#include <string>
#include <vector>

#include "app/core/platform.hpp"
#include "platform/sim/sim_agent.hpp"

namespace floatmere::sim {

std::string desktopPictureSvg(const std::vector<Screen>& screens, const SimAgent& agent, const std::string& caption);

}  // namespace floatmere::sim
