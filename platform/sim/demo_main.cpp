// A short run on the simulated desktop: the PiP agent opens a window, the
// application logs it and finds it under the pointer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/core/log.hpp"
#include "app/core/log_format.hpp"
#include "app/pip/pip_lookup.hpp"
#include "platform/sim/sim_desktop.hpp"

using namespace floatmere;

int main() {
    const auto home = std::filesystem::temp_directory_path() / "floatmere-demo-home";
    // Leftovers of a run that stopped early are cleared before the desktop is built on the same
    // path.
    std::filesystem::remove_all(home);
    sim::SimDesktop desktop(home.string());
    // Trust is off by default, and without it attribute reads answer apiDisabled, so no window
    // frame could be read.
    desktop.accessibility.trusted = true;
    auto platform = desktop.platform();

    Log log(platform.clock, platform.environment);
    PiPLookup lookup(platform.workspace, platform.accessibility, log);

    const int n = desktop.agent.open(Rect(1100, 645, 320, 180), std::nullopt, 0.5);
    // One second outlasts the 0.5 second opening. With no starting frame the delta is zero, so the
    // shown frame equals the final one throughout.
    desktop.clock.advance(1.0);
    log.write("PiP agent running as pid " + std::to_string(*lookup.pipAgentPID()));
    // This lies inside the window, which spans x 1100 to 1420 and y 645 to 825.
    const Point pointer{1200, 700};
    if (const auto window = lookup.pipWindow(pointer))
        log.write("window " + std::to_string(n) + " under " + LogFormat::point(pointer) + ": " +
                  LogFormat::rect(window->frame));

    std::cout << "log file " << log.url() << ":\n";
    std::ifstream in(log.url());
    std::cout << in.rdbuf();
    std::filesystem::remove_all(home);
    return 0;
}
