/*
 * Finds the agent's process through the workspace, reads its windows through the accessibility
 * interface, and moves or resizes them. A lookup runs from process id to window list to each
 * window's position and size; without a process or a list it ends, while a window whose frame
 * cannot be read is passed over. Listeners hear of lists, frames and failed reads while the call
 * is still running, so even a const query can change what they hold. Moves and resizes stamp the
 * shared activity before anything is written.
 */
#include "app/pip/pip_lookup.hpp"

#include <string>

namespace floatmere {

Subscription PiPLookup::listen(Listener& listener) {
    listeners_.push_back(&listener);
    // The closure keeps `this` and the listener's address, so the lookup has to outlive the
    // subscription. The notifying loops walk this vector directly: subscribing or unsubscribing
    // from inside a callback would invalidate their iteration.
    return Subscription([this, gone = &listener] { std::erase(listeners_, gone); });
}

void PiPLookup::learned(const AXElementRef& window, const std::optional<Point>& origin, const std::optional<Size>& size,
                        bool ownMove) const {
    for (Listener* listener : listeners_) listener->frameLearned(window, origin, size, ownMove);
}

bool PiPLookup::isPiPFrame(const Rect& frame) {
    // Both bounds are exclusive: 60 by 40 fails, 61 by 41 passes.
    return frame.width() > kMinimumWidth && frame.height() > kMinimumHeight;
}

std::optional<Rect> PiPLookup::largestShown(const std::vector<WindowInfo>& windows, std::int32_t owner) {
    std::optional<Rect> best;
    for (const auto& w : windows) {
        // Unlike `isPiPFrame`, height is not tested, so a window 300 by 20 still counts.
        if (w.ownerPID != owner || !(w.bounds.width() > kMinimumWidth)) continue;
        // Compares areas: 300 by 200 (60000) replaces 200 by 150 (30000). On a tie the earlier
        // window stays.
        if (!best || w.bounds.width() * w.bounds.height() > best->width() * best->height()) best = w.bounds;
    }
    return best;
}

std::optional<std::int32_t> PiPLookup::pipAgentPID() const {
    const auto apps = workspace_.runningApplications(kPiPAgentBundleIdentifier);
    if (apps.empty()) return std::nullopt;
    return apps.front().processIdentifier;
}

// Two separate reads, position first; if it fails, the size is not asked for. Listeners get the
// frame only once both halves are there: when the size fails they hear `frameUnread`, and the
// position already read is dropped.
std::optional<Rect> PiPLookup::axFrame(const AXElementRef& element) const {
    const auto position = readPosition(element);
    if (!position) return std::nullopt;
    const auto size = readSize(element);
    if (!size) return std::nullopt;
    learned(element, position, size, false);
    return Rect(*position, *size);
}

std::optional<Point> PiPLookup::axPosition(const AXElementRef& element) const {
    const auto position = readPosition(element);
    if (position) learned(element, position, std::nullopt, false);
    return position;
}

std::optional<Size> PiPLookup::axSize(const AXElementRef& element) const {
    const auto size = readSize(element);
    if (size) learned(element, std::nullopt, size, false);
    return size;
}

// A value of the wrong type leaves that half at zero; it is not a failure.
std::optional<Point> PiPLookup::readPosition(const AXElementRef& element) const {
    const auto position = accessibility_.copyAttributeValue(element, "AXPosition");
    if (position.status != AXError::success) {
        for (Listener* listener : listeners_) listener->frameUnread(element, position.status);
        return std::nullopt;
    }
    return position.value ? position.value->pointValue().value_or(Point{}) : Point{};
}

std::optional<Size> PiPLookup::readSize(const AXElementRef& element) const {
    const auto size = accessibility_.copyAttributeValue(element, "AXSize");
    if (size.status != AXError::success) {
        for (Listener* listener : listeners_) listener->frameUnread(element, size.status);
        return std::nullopt;
    }
    return size.value ? size.value->sizeValue().value_or(Size{}) : Size{};
}

std::optional<std::vector<AXElementRef>> PiPLookup::windowList(std::int32_t pid) const {
    const auto windows = accessibility_.copyAttributeValue(accessibility_.applicationElement(pid), "AXWindows");
    // A failed read, a missing value and a value of another type all end as null. The pointer is
    // into `windows`, hence the copy on return. An empty list is not a failure: it is announced
    // and returned as such.
    const std::vector<AXElementRef>* list =
        windows.status == AXError::success && windows.value ? windows.value->elementList() : nullptr;
    if (!list) return std::nullopt;
    for (Listener* listener : listeners_) listener->windowsListed(pid, *list);
    return *list;
}

std::optional<PiPWindow> PiPLookup::pipWindow(Point at) const {
    const auto pid = pipAgentPID();
    if (!pid) return std::nullopt;
    return pipWindow(at, *pid);
}

std::optional<PiPWindow> PiPLookup::pipWindow(Point at, std::int32_t pid) const {
    const auto list = windowList(pid);
    if (!list) {
        log_.write("PIPAgent pid " + std::to_string(pid) + ": could not read its windows via Accessibility");
        return std::nullopt;
    }
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        // A small window under the point does not end the search: with a 50 by 30 control listed
        // before the PiP window it covers, the loop goes on to the latter.
        if (!frame || !frame->contains(at)) continue;
        if (isPiPFrame(*frame)) return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

std::optional<std::vector<PiPWindow>> PiPLookup::windows(std::int32_t pid) const {
    const auto list = windowList(pid);
    if (!list) return std::nullopt;
    std::vector<PiPWindow> found;
    // No size filter here, and unreadable windows are left out, so the result can be shorter than
    // the agent's list.
    for (const auto& window : *list)
        if (const auto frame = axFrame(window)) found.push_back(PiPWindow{window, *frame});
    return found;
}

std::optional<AXAttributeValue> PiPLookup::stampMove(const AXElementRef& element, Point origin, double now) const {
    activity_.ownMove(now);
    auto value = accessibility_.createPointValue(origin);
    // Listeners learn the new origin before it is written, and neither caller looks at the outcome
    // of the write, so what they hold is the position asked for.
    if (value) learned(element, origin, std::nullopt, true);
    return value;
}

void PiPLookup::moveWindow(const AXElementRef& element, Point origin, double now) const {
    if (const auto value = stampMove(element, origin, now))
        accessibility_.setAttributeValue(element, "AXPosition", *value);
}

void PiPLookup::moveWindowInBackground(const AXElementRef& element, Point origin, double now) const {
    if (const auto value = stampMove(element, origin, now))
        accessibility_.setAttributeValueInBackground(element, "AXPosition", *value);
}

void PiPLookup::finishBackgroundMoves() const { accessibility_.finishBackgroundWrites(); }

bool PiPLookup::resizeWindow(const AXElementRef& element, Size size, double now) const {
    activity_.ownMove(now);
    const auto value = accessibility_.createSizeValue(size);
    if (!value || accessibility_.setAttributeValue(element, "AXSize", *value) != AXError::success) return false;
    // Told only after the write succeeded, unlike a move; a refused size leaves the listeners'
    // frame as it was, though the stamp remains.
    learned(element, std::nullopt, size, true);
    return true;
}

bool PiPLookup::sizeSettable(const AXElementRef& element) const {
    bool settable = false;
    return accessibility_.isAttributeSettable(element, "AXSize", settable) != AXError::success || settable;
}

std::vector<PiPWindow> PiPLookup::openPiPWindows() const {
    const auto pid = pipAgentPID();
    const auto list = pid ? windowList(*pid) : std::nullopt;
    // No agent and an unreadable list both give an empty result, which callers cannot tell from an
    // agent without PiP windows.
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
    if (!pid) return std::nullopt;
    const auto list = windowList(*pid);
    if (!list) return std::nullopt;
    for (const auto& window : *list) {
        const auto frame = axFrame(window);
        // Stops at the first match, so the frames of later windows are neither read nor announced.
        if (frame && isPiPFrame(*frame)) return PiPWindow{window, *frame};
    }
    return std::nullopt;
}

}  // namespace floatmere
