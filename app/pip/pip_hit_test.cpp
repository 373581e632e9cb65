#include "app/pip/pip_hit_test.hpp"

#include <algorithm>
#include <unordered_set>

namespace floatmere {

std::vector<Rect> PiPHitTest::learnWindows() {
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return {};
    agentPID_ = lookup_.pipAgentPID();
    note(*listed, true);
    std::vector<Rect> agent;
    for (const auto& w : *listed)
        if (agentPID_ && w.ownerPID == *agentPID_) agent.push_back(w.bounds);
    return agent;
}

PiPHitTest::Classified PiPHitTest::classify(std::int64_t number) {
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return Classified::unknown;
    const auto entry =
        std::find_if(listed->begin(), listed->end(), [number](const WindowInfo& w) { return w.number == number; });
    if (entry == listed->end()) return Classified::unknown;
    // An owner that is not the agent as last known may be the agent started again.
    const bool ask = !agentPID_ || entry->ownerPID != *agentPID_;
    if (ask) agentPID_ = lookup_.pipAgentPID();
    note(*listed, ask);
    return ask ? Classified::withRegistry : Classified::withoutRegistry;
}

void PiPHitTest::note(const std::vector<WindowInfo>& listed, bool registryAsked) {
    // Windows no longer listed are forgotten: closed, or hidden and asked
    // about again should a press land on them.
    std::unordered_set<std::int64_t> onScreen;
    for (const auto& w : listed) onScreen.insert(w.number);
    std::erase_if(windows_, [&](const auto& entry) { return !onScreen.contains(entry.first); });
    for (const auto& w : listed) {
        if (windows_.contains(w.number)) continue;
        const bool agent = agentPID_ && w.ownerPID == *agentPID_;
        if (agent || registryAsked) windows_.emplace(w.number, Known{w.ownerPID, agent, nullptr});
    }
}

std::optional<PiPWindow> PiPHitTest::windowAt(Point at, std::int64_t windowNumber) {
    if (windowNumber <= 0) return lookup_.pipWindow(at);
    const auto classified = windows_.contains(windowNumber) ? Classified::withoutRegistry : classify(windowNumber);
    if (classified == Classified::unknown) return lookup_.pipWindow(at);
    Known& window = windows_.at(windowNumber);
    if (!window.agent) return std::nullopt;
    return agentWindowAt(window, at, classified == Classified::withRegistry);
}

std::optional<PiPWindow> PiPHitTest::agentWindowAt(Known& window, Point at, bool registryAsked) {
    // The window behind the number, where it is now: two reads.
    if (window.element) {
        const auto frame = lookup_.axFrame(window.element);
        if (!frame)
            window.element = nullptr;  // it has gone
        else if (PiPLookup::isPiPFrame(*frame) && frame->contains(at))
            return PiPWindow{window.element, *frame};
    }
    // The windows the agent told about, newest first.
    for (std::size_t i = unmatched_.size(); i-- > 0;) {
        if (unmatched_[i].pid != window.owner) continue;
        const AXElementRef element = unmatched_[i].element;
        const auto frame = lookup_.axFrame(element);
        if (!frame) {
            unmatched_.erase(unmatched_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (PiPLookup::isPiPFrame(*frame) && frame->contains(at)) {
            match(window, element);
            return PiPWindow{element, *frame};
        }
    }
    // Ask the registry and the agent, as without the number.
    if (!registryAsked) agentPID_ = lookup_.pipAgentPID();
    if (agentPID_ != window.owner) {
        window = Known{window.owner, false, nullptr};
        return std::nullopt;
    }
    auto found = lookup_.pipWindow(at, window.owner);
    if (found) match(window, found->element);
    return found;
}

void PiPHitTest::match(Known& window, const AXElementRef& element) {
    for (auto& [number, other] : windows_)
        if (&other != &window && other.element && other.element->isSameElement(*element)) other.element = nullptr;
    std::erase_if(unmatched_, [&](const Seen& s) { return s.element->isSameElement(*element); });
    // The element it was taken for before is free again.
    if (window.element && !window.element->isSameElement(*element))
        unmatched_.push_back(Seen{window.element, window.owner});
    window.element = element;
}

void PiPHitTest::agentWindowSeen(const AXElementRef& element, std::int32_t pid) {
    agentPID_ = pid;
    for (const auto& [number, window] : windows_)
        if (window.element && window.element->isSameElement(*element)) return;
    for (const auto& s : unmatched_)
        if (s.element->isSameElement(*element)) return;
    unmatched_.push_back(Seen{element, pid});
    if (unmatched_.size() > kMaximumUnmatched) unmatched_.erase(unmatched_.begin());
}

}  // namespace floatmere
