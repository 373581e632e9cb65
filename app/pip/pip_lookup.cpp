#include "app/pip/pip_lookup.hpp"

#include <string>

namespace floatmere {

bool PiPLookup::isPiPFrame(const Rect& frame) {
    return frame.width() > kMinimumWidth && frame.height() > kMinimumHeight;
}

std::optional<Rect> PiPLookup::largestShown(const std::vector<WindowInfo>& windows, std::int32_t owner) {
    std::optional<Rect> best;
    for (const auto& w : windows) {
        if (w.ownerPID != owner || !(w.bounds.width() > kMinimumWidth)) continue;
        if (!best || w.bounds.width() * w.bounds.height() > best->width() * best->height()) best = w.bounds;
    }
    return best;
}

std::optional<std::int32_t> PiPLookup::pipAgentPID() const {
    const auto apps = workspace_.runningApplications(kPiPAgentBundleIdentifier);
    if (apps.empty()) return std::nullopt;
    return apps.front().processIdentifier;
}

std::optional<Rect> PiPLookup::axFrame(const AXElementRef& element) const {
    const auto position = axPosition(element);
    if (!position) return std::nullopt;
    const auto size = axSize(element);
    if (!size) return std::nullopt;
    return Rect(*position, *size);
}

// A value of the wrong type leaves that half at zero; it is not a failure.
std::optional<Point> PiPLookup::axPosition(const AXElementRef& element) const {
    const auto position = accessibility_.copyAttributeValue(element, "AXPosition");
    if (position.status != AXError::success) return std::nullopt;
    return position.value ? position.value->pointValue().value_or(Point{}) : Point{};
}

std::optional<Size> PiPLookup::axSize(const AXElementRef& element) const {
    const auto size = accessibility_.copyAttributeValue(element, "AXSize");
    if (size.status != AXError::success) return std::nullopt;
    return size.value ? size.value->sizeValue().value_or(Size{}) : Size{};
}

std::optional<PiPWindow> PiPLookup::pipWindow(Point at) const {
    const auto pid = pipAgentPID();
    if (!pid) return std::nullopt;
    return pipWindow(at, *pid);
}

std::optional<PiPWindow> PiPLookup::pipWindow(Point at, std::int32_t pid) const {
    const auto list = agentWindows(pid);
    if (!list) {
        log_.write("PIPAgent pid " + std::to_string(pid) + ": could not read its windows via Accessibility");
        return std::nullopt;
    }
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        if (!frame || !frame->contains(at)) continue;
        if (isPiPFrame(*frame)) return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

void PiPLookup::moveWindow(const AXElementRef& element, Point origin, double now) const {
    activity_.ownMove(now);
    if (const auto value = accessibility_.createPointValue(origin))
        accessibility_.setAttributeValue(element, "AXPosition", *value);
}

bool PiPLookup::resizeWindow(const AXElementRef& element, Size size, double now) const {
    activity_.ownMove(now);
    const auto value = accessibility_.createSizeValue(size);
    return value && accessibility_.setAttributeValue(element, "AXSize", *value) == AXError::success;
}

bool PiPLookup::sizeSettable(const AXElementRef& element) const {
    bool settable = false;
    return accessibility_.isAttributeSettable(element, "AXSize", settable) != AXError::success || settable;
}

std::optional<std::vector<AXElementRef>> PiPLookup::agentWindows(std::int32_t pid) const {
    const auto windows = accessibility_.copyAttributeValue(accessibility_.applicationElement(pid), "AXWindows");
    const std::vector<AXElementRef>* list =
        windows.status == AXError::success && windows.value ? windows.value->elementList() : nullptr;
    if (!list) return std::nullopt;
    return *list;
}

std::vector<PiPWindow> PiPLookup::openPiPWindows() const {
    const auto pid = pipAgentPID();
    const auto list = pid ? agentWindows(*pid) : std::nullopt;
    if (!list) return {};
    std::vector<PiPWindow> open;
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        if (frame && isPiPFrame(*frame)) open.push_back(PiPWindow{window, *frame});
    }
    return open;
}

std::optional<PiPWindow> PiPLookup::openPiPWindow() const {
    const auto pid = pipAgentPID();
    const auto list = pid ? agentWindows(*pid) : std::nullopt;
    if (!list) return std::nullopt;
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        if (frame && isPiPFrame(*frame)) return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

}  // namespace floatmere
