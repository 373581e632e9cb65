#include "platform/sim/sim_window_server.hpp"

#include "platform/sim/sim_screens.hpp"

namespace floatmere::sim {

namespace {

PlistValue windowInfo(std::int32_t owner, std::int64_t number, const Rect& bounds) {
    return PlistDictionary{
        {"kCGWindowOwnerPID", PlistValue(static_cast<std::int64_t>(owner))},
        {"kCGWindowNumber", PlistValue(number)},
        {"kCGWindowBounds",
         PlistDictionary{
             {"X", bounds.minX()}, {"Y", bounds.minY()}, {"Width", bounds.width()}, {"Height", bounds.height()}}},
    };
}

}  // namespace

std::optional<PlistValue> SimWindowServer::copyOnScreenWindowInfo() {
    ++queries;
    if (unavailable) return std::nullopt;
    PlistArray list;
    for (const auto* w : agent_.openWindowsFrontToBack())
        if (const auto shown = agent_.shownFrame(*w)) list.push_back(windowInfo(w->pid, w->number, *shown));
    const auto displays = screens_.inDisplaySpace();
    for (std::size_t i = 0; i < displays.size(); ++i)
        list.push_back(
            windowInfo(kDockPID, kDesktopWindowNumberBase + static_cast<std::int64_t>(i), displays[i].frame));
    return PlistValue(std::move(list));
}

std::int64_t SimWindowServer::windowNumberAt(Point p) const {
    if (const auto* window = agent_.windowAt(p)) return window->number;
    const auto displays = screens_.inDisplaySpace();
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (displays[i].frame.contains(p)) return kDesktopWindowNumberBase + static_cast<std::int64_t>(i);
    return 0;
}

}  // namespace floatmere::sim
