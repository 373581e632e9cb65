#include "platform/sim/sim_window_server.hpp"

namespace floatmere::sim {

std::optional<PlistValue> SimWindowServer::copyOnScreenWindowInfo() {
    ++queries;
    if (unavailable) return std::nullopt;
    PlistArray list;
    for (const auto* w : agent_.openWindowsFrontToBack()) {
        const auto shown = agent_.shownFrame(*w);
        if (!shown) continue;
        list.push_back(PlistDictionary{
            {"kCGWindowOwnerPID", PlistValue(static_cast<std::int64_t>(w->pid))},
            {"kCGWindowNumber", PlistValue(static_cast<std::int64_t>(w->number))},
            {"kCGWindowBounds", PlistDictionary{{"X", shown->minX()},
                                                {"Y", shown->minY()},
                                                {"Width", shown->width()},
                                                {"Height", shown->height()}}},
        });
    }
    return PlistValue(std::move(list));
}

}  // namespace floatmere::sim
