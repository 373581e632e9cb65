#include "platform/sim/sim_window_server.hpp"

#include "app/placement/placement_geometry.hpp"
#include "platform/sim/sim_screens.hpp"

namespace floatmere::sim {

namespace {

PlistValue windowInfo(std::int32_t owner, std::int64_t number, const Rect& bounds) {
    return PlistDictionary{
        {"kCGWindowOwnerPID", PlistValue(static_cast<std::int64_t>(owner))},
        {"kCGWindowNumber", PlistValue(number)},
        {"kCGWindowBounds", PlistDictionary{{"X", bounds.minX()},
                                            {"Y", bounds.minY()},
                                            {"Width", bounds.width()},
                                            {"Height", bounds.height()}}},
    };
}

// Each display's frame in the global display space (origin top-left, y down).
std::vector<Rect> displayFrames(const SimScreens& screens) {
    const auto& list = screens.list();
    std::vector<Rect> frames;
    if (list.empty()) return frames;
    const double primaryHeight = list.front().frame.height();
    for (const auto& screen : list) frames.push_back(PlacementGeometry::toDisplaySpace(screen.frame, primaryHeight));
    return frames;
}

}  // namespace

std::optional<PlistValue> SimWindowServer::copyOnScreenWindowInfo() {
    ++queries;
    if (unavailable) return std::nullopt;
    PlistArray list;
    for (const auto* w : agent_.openWindowsFrontToBack())
        if (const auto shown = agent_.shownFrame(*w)) list.push_back(windowInfo(w->pid, w->number, *shown));
    const auto frames = displayFrames(screens_);
    for (std::size_t i = 0; i < frames.size(); ++i)
        list.push_back(windowInfo(kDockPID, kDesktopWindowNumberBase + static_cast<std::int64_t>(i), frames[i]));
    return PlistValue(std::move(list));
}

std::int64_t SimWindowServer::windowNumberAt(Point p) const {
    if (const auto* window = agent_.windowAt(p)) return window->number;
    const auto frames = displayFrames(screens_);
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].contains(p)) return kDesktopWindowNumberBase + static_cast<std::int64_t>(i);
    return 0;
}

}  // namespace floatmere::sim
