#include "app/pip/pip_lookup.hpp"

#include <string>

namespace floatmere {

double lastOwnMove = kDistantPast;

namespace {
constexpr double kMinimumWidth = 60;
constexpr double kMinimumHeight = 40;
}  // namespace

std::optional<std::int32_t> PiPLookup::pipAgentPID() const {
    const auto apps = workspace_.runningApplications(kPiPAgentBundleIdentifier);
    if (apps.empty()) return std::nullopt;
    return apps.front().processIdentifier;
}

std::optional<Rect> PiPLookup::axFrame(const AXElementRef& element) const {
    const auto position = accessibility_.copyAttributeValue(element, "AXPosition");
    if (position.status != AXError::success) return std::nullopt;
    const auto size = accessibility_.copyAttributeValue(element, "AXSize");
    if (size.status != AXError::success) return std::nullopt;
    // A value of the wrong type leaves that half at zero; it is not a failure.
    Rect frame;
    if (position.value) frame.origin = position.value->pointValue().value_or(Point{});
    if (size.value) frame.size = size.value->sizeValue().value_or(Size{});
    return frame;
}

std::optional<PiPWindow> PiPLookup::pipWindow(Point at) const {
    const auto pid = pipAgentPID();
    if (!pid) return std::nullopt;

    const auto app = accessibility_.applicationElement(*pid);
    const auto windows = accessibility_.copyAttributeValue(app, "AXWindows");
    const std::vector<AXElementRef>* list =
        windows.status == AXError::success && windows.value ? windows.value->elementList() : nullptr;
    if (!list) {
        log_.write("PIPAgent pid " + std::to_string(*pid) +
                   ": could not read its windows via Accessibility");
        return std::nullopt;
    }

    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        if (!frame || !frame->contains(at)) continue;
        if (frame->width() > kMinimumWidth && frame->height() > kMinimumHeight)
            return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

void PiPLookup::moveWindow(const AXElementRef& element, Point origin, double now) const {
    lastOwnMove = now;
    if (const auto value = accessibility_.createPointValue(origin))
        accessibility_.setAttributeValue(element, "AXPosition", *value);
}

std::optional<PiPWindow> PiPLookup::openPiPWindow() const {
    const auto pid = pipAgentPID();
    if (!pid) return std::nullopt;
    const auto windows = accessibility_.copyAttributeValue(accessibility_.applicationElement(*pid), "AXWindows");
    const std::vector<AXElementRef>* list =
        windows.status == AXError::success && windows.value ? windows.value->elementList() : nullptr;
    if (!list) return std::nullopt;
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        if (frame && frame->width() > kMinimumWidth && frame->height() > kMinimumHeight)
            return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

}  // namespace floatmere
