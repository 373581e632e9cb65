#pragma once
// An SVG picture of the settings window as it stands, drawn from its view's
// description and layout.
#include <string>

#include "platform/sim/sim_ui_window.hpp"

namespace floatmere::sim {

std::string settingsPictureSvg(const SimUIWindow& window);

}  // namespace floatmere::sim
