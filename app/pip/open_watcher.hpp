#pragma once
// Notices every new PiP window of the agent, decides whether and where to
// place it, and glides it there during the system's opening animation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/log.hpp"
#include "app/core/platform.hpp"
#include "app/pip/pip_lookup.hpp"
#include "app/placement/placement.hpp"

namespace floatmere {

class OpenWatcher : public std::enable_shared_from_this<OpenWatcher> {
public:
    OpenWatcher(const Platform& platform, PiPLookup& lookup, Placement& placement, Log& log);

    void start();
    void attach(bool placeExisting);
    void notification(const std::string& name, const AXElementRef& element);
    void windowCreated(const AXElementRef& element);
    void animateOpening(const AXElementRef& element, const Rect& final, Point target, bool soft);
    std::optional<Rect> visualFrame() const;
};

}  // namespace floatmere
