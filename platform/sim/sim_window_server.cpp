#include "platform/sim/sim_window_server.hpp"

#include "platform/sim/sim_screens.hpp"

namespace floatmere::sim {

std::optional<std::vector<WindowInfo>> SimWindowServer::onScreenWindows() {
    ++queries;
    if (unavailable) return std::nullopt;
    std::vector<WindowInfo> list;
    for (const auto* w : agent_.openWindowsFrontToBack())
        if (const auto shown = agent_.shownFrame(*w)) list.push_back(WindowInfo{w->number, w->pid, *shown, kPiPLayer});
    const auto displays = screens_.inDisplaySpace();
    for (std::size_t i = 0; i < displays.size(); ++i)
        list.push_back(WindowInfo{kDesktopWindowNumberBase + static_cast<std::int64_t>(i), kDockPID, displays[i].frame,
                                  kDesktopLayer});
    return list;
}

std::int64_t SimWindowServer::windowNumberAt(Point p) const {
    if (const auto* window = agent_.windowAt(p)) return window->number;
    const auto displays = screens_.inDisplaySpace();
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (displays[i].frame.contains(p)) return kDesktopWindowNumberBase + static_cast<std::int64_t>(i);
    return 0;
}

}  // namespace floatmere::sim
