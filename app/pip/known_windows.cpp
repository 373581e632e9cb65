#include "app/pip/known_windows.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace floatmere {

namespace {

// The window list's bounds and the accessibility frame of one window agree
// to within this.
constexpr double kSameBounds = 1;

}  // namespace

bool KnownWindows::sameBounds(const Rect& a, const Rect& b) {
    return std::abs(a.minX() - b.minX()) <= kSameBounds && std::abs(a.minY() - b.minY()) <= kSameBounds &&
           std::abs(a.width() - b.width()) <= kSameBounds && std::abs(a.height() - b.height()) <= kSameBounds;
}

const KnownWindows::Numbered* KnownWindows::numbered(std::int64_t number) const {
    const auto found = numbers_.find(number);
    return found == numbers_.end() ? nullptr : &found->second;
}

void KnownWindows::notTheAgents(std::int64_t number) {
    if (const auto found = numbers_.find(number); found != numbers_.end()) found->second.agent = false;
}

void KnownWindows::agentIs(std::optional<std::int32_t> pid) {
    agentPID_ = pid;
    std::erase_if(agentWindows_, [&](const AgentWindow& w) { return w.pid != pid; });
}

void KnownWindows::registryAnswered(std::optional<std::int32_t> pid) {
    // Another process than the one known: its windows are not known yet.
    if (pid != agentPID_) {
        agentIs(pid);
        complete_ = false;
    }
    // No agent, no windows.
    if (!pid) complete_ = true;
}

void KnownWindows::note(const std::vector<WindowInfo>& listed, bool registryAsked) {
    // Windows no longer listed are forgotten: closed, or hidden and asked
    // about again should a press land on them.
    std::unordered_set<std::int64_t> onScreen;
    for (const auto& w : listed) onScreen.insert(w.number);
    std::erase_if(numbers_, [&](const auto& entry) { return !onScreen.contains(entry.first); });
    for (auto& w : agentWindows_)
        if (w.number != 0 && !onScreen.contains(w.number)) w.number = 0;
    for (const auto& w : listed) {
        if (const auto known = numbers_.find(w.number); known != numbers_.end()) {
            known->second.listed = w.bounds;
            continue;
        }
        const bool agent = agentPID_ && w.ownerPID == *agentPID_;
        if (agent || registryAsked) numbers_.emplace(w.number, Numbered{w.ownerPID, agent, w.bounds});
    }
}

bool KnownWindows::seen(const AXElementRef& element, std::int32_t pid, WindowNotification notification, double now) {
    // The watcher attached to this process after telling every window it
    // had: what was complete stays complete.
    if (pid != agentPID_) agentIs(pid);
    if (auto* known = find(element)) {
        if (notification != WindowNotification::created && now - lastWrite(element) < kOwnMoveEcho) {
            known->readAgain = known->frame.has_value();
            return true;
        }
        known->frame.reset();
        return false;
    }
    agentWindows_.insert(agentWindows_.begin(), AgentWindow{element, pid, std::nullopt, 0, false});
    if (agentWindows_.size() > kMostWindows) {
        agentWindows_.pop_back();
        complete_ = false;
    }
    return false;
}

void KnownWindows::wrote(const AXElementRef& window, double now) {
    std::erase_if(writes_, [&](const Write& w) { return w.window->isSameElement(*window); });
    writes_.insert(writes_.begin(), Write{window, now});
    if (writes_.size() > kMostWindows) writes_.pop_back();
}

double KnownWindows::lastWrite(const AXElementRef& window) const {
    const auto found =
        std::find_if(writes_.begin(), writes_.end(), [&](const Write& w) { return w.window->isSameElement(*window); });
    return found == writes_.end() ? kDistantPast : found->at;
}

void KnownWindows::learned(const AXElementRef& window, const std::optional<Point>& origin,
                           const std::optional<Size>& size, bool ownWrite) {
    auto* known = find(window);
    if (!known) return;
    if (origin && size) {
        known->frame = Rect(*origin, *size);
        if (!ownWrite) known->readAgain = false;
        return;
    }
    // Half a frame says nothing of the other half.
    if (!known->frame) return;
    if (origin) known->frame->origin = *origin;
    if (size) known->frame->size = *size;
}

void KnownWindows::unread(const AXElementRef& window, AXError status) {
    switch (status) {
        case AXError::invalidUIElement: forget(window); break;  // closed
        case AXError::cannotComplete:
            // The agent did not answer: it ended, or is busy. Until it is
            // asked again, what is known may lack a window.
            if (find(window)) {
                forget(window);
                complete_ = false;
            }
            break;
        default: break;
    }
}

bool KnownWindows::listed(std::int32_t pid, const std::vector<AXElementRef>& windows) {
    if (pid != agentPID_) agentIs(pid);
    std::vector<AgentWindow> listed;
    for (const auto& element : windows) {
        const auto* known = find(element);
        listed.push_back(known ? *known : AgentWindow{element, pid, std::nullopt, 0, false});
    }
    agentWindows_ = std::move(listed);
    complete_ = true;
    return std::any_of(agentWindows_.begin(), agentWindows_.end(),
                       [](const AgentWindow& w) { return w.frameToRead(); });
}

int KnownWindows::rank(const AgentWindow& w, Point at, std::int32_t pid, std::int64_t number,
                       const Rect* listed) const {
    if (w.pid != pid) return -1;
    if (number != 0 && w.number == number) return 0;
    if (number != 0 && w.number != 0) return -1;
    if (w.frame && !(PiPWindow::isPiPFrame(*w.frame) && w.frame->contains(at))) return -1;
    return listed && w.frame && sameBounds(*w.frame, *listed) ? 1 : 2;
}

std::vector<AXElementRef> KnownWindows::candidates(Point at, std::int32_t pid, std::int64_t number,
                                                   const Rect* listed) const {
    // Outside everything known: decided without an allocation.
    if (std::none_of(agentWindows_.begin(), agentWindows_.end(),
                     [&](const AgentWindow& w) { return rank(w, at, pid, number, listed) >= 0; }))
        return {};
    std::vector<std::pair<int, AXElementRef>> ranked;
    for (const auto& w : agentWindows_)
        if (const int r = rank(w, at, pid, number, listed); r >= 0) ranked.emplace_back(r, w.element);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AXElementRef> found;
    for (auto& [r, element] : ranked) found.push_back(std::move(element));
    return found;
}

bool KnownWindows::isKnown(const AXElementRef& element) const { return find(element) != nullptr; }

bool KnownWindows::isAnothers(const WindowInfo& listed, const AXElementRef& window) const {
    const auto* self = find(window);
    // Both where the list shows it: it may be either.
    const bool selfThere = self && self->frame && sameBounds(*self->frame, listed.bounds);
    return std::any_of(agentWindows_.begin(), agentWindows_.end(), [&](const AgentWindow& w) {
        if (w.element->isSameElement(*window)) return false;
        if (listed.number != 0 && w.number == listed.number) return true;
        return !selfThere && w.frame && sameBounds(*w.frame, listed.bounds);
    });
}

void KnownWindows::match(const AXElementRef& element, std::int64_t number) {
    for (auto& w : agentWindows_) {
        if (w.element->isSameElement(*element))
            w.number = number;
        else if (w.number == number)
            w.number = 0;
    }
}

std::vector<AXElementRef> KnownWindows::unknownFrames() const {
    std::vector<AXElementRef> unknown;
    for (const auto& w : agentWindows_)
        if (w.frameToRead()) unknown.push_back(w.element);
    return unknown;
}

KnownWindows::AgentWindow* KnownWindows::find(const AXElementRef& element) {
    for (auto& w : agentWindows_)
        if (w.element->isSameElement(*element)) return &w;
    return nullptr;
}

const KnownWindows::AgentWindow* KnownWindows::find(const AXElementRef& element) const {
    for (const auto& w : agentWindows_)
        if (w.element->isSameElement(*element)) return &w;
    return nullptr;
}

void KnownWindows::forget(const AXElementRef& element) {
    std::erase_if(agentWindows_, [&](const AgentWindow& w) { return w.element->isSameElement(*element); });
}

}  // namespace floatmere
