#pragma once
// A display setup: the set of displays as the system reports them, each by
// its frame in screen space. Its key names the setup in the preferences.
#include <string>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere::DisplaySetup {

// The frames, ordered by x, then y, width and height, each as
// "x,y,width,height" in the shortest decimal text, joined by ";": the same
// setup gives the same key whatever order the system lists its displays in.
// For example "0,0,1440,900;1440,-180,1920,1080"; empty without displays.
std::string key(const std::vector<Screen>& screens);

}  // namespace floatmere::DisplaySetup
