#include "app/pip/pip_hit_test.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace floatmere {

namespace {

// The window list's bounds and the accessibility frame of one window agree
// to within this, once the system's opening animation is over.
constexpr double kSameBounds = 1;

bool sameBounds(const Rect& a, const Rect& b) {
    return std::abs(a.minX() - b.minX()) <= kSameBounds && std::abs(a.minY() - b.minY()) <= kSameBounds &&
           std::abs(a.width() - b.width()) <= kSameBounds && std::abs(a.height() - b.height()) <= kSameBounds;
}

}  // namespace

PiPHitTest::PiPHitTest(Clock& clock, Accessibility& accessibility, WindowServer& windowServer, PiPLookup& lookup,
                       const PiPActivity& activity)
    : clock_(clock),
      accessibility_(accessibility),
      windowServer_(windowServer),
      lookup_(lookup),
      activity_(activity),
      listening_(lookup.listen(*this)) {}

PiPHitTest::~PiPHitTest() {
    if (check_) check_->invalidate();
}

// ---------------------------------------------------------------------------
// What the window server and the registry say

std::vector<Rect> PiPHitTest::learnWindows() {
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return {};
    const auto pid = lookup_.pipAgentPID();
    agentIs(pid);
    note(*listed, true);
    std::vector<Rect> shown;
    for (const auto& w : *listed)
        if (pid && w.ownerPID == *pid) shown.push_back(w.bounds);
    if (shown.empty()) {
        complete_ = true;
        return shown;
    }
    // Its list completes what is known; each frame read is kept.
    lookup_.windows(*pid);
    return shown;
}

void PiPHitTest::displaysChanged() {
    numbersDue_ = true;
    checkWhenQuiet();
}

void PiPHitTest::noteWindows() {
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return;
    registryAnswered(lookup_.pipAgentPID());
    note(*listed, true);
}

void PiPHitTest::registryAnswered(std::optional<std::int32_t> pid) {
    // Another process than the one known: its windows are not known yet.
    if (pid != agentPID_) {
        agentIs(pid);
        complete_ = false;
    }
    // No agent, no windows.
    if (!pid) complete_ = true;
}

PiPHitTest::Classified PiPHitTest::classify(std::int64_t number) {
    const auto listed = windowServer_.onScreenWindows();
    if (!listed) return Classified::unknown;
    const auto entry =
        std::find_if(listed->begin(), listed->end(), [number](const WindowInfo& w) { return w.number == number; });
    if (entry == listed->end()) return Classified::unknown;
    // An owner that is not the agent as last known may be the agent started again.
    const bool ask = !agentPID_ || entry->ownerPID != *agentPID_;
    if (ask) registryAnswered(lookup_.pipAgentPID());
    note(*listed, ask);
    return ask ? Classified::withRegistry : Classified::withoutRegistry;
}

void PiPHitTest::note(const std::vector<WindowInfo>& listed, bool registryAsked) {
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

// ---------------------------------------------------------------------------
// Presses

std::optional<PiPWindow> PiPHitTest::windowAt(Point at, std::int64_t windowNumber) {
    refused_ = false;
    if (windowNumber > 0) {
        const auto classified = numbers_.contains(windowNumber) ? Classified::withoutRegistry : classify(windowNumber);
        if (classified != Classified::unknown) {
            if (!numbers_.at(windowNumber).agent) return std::nullopt;
            return numberedWindowAt(windowNumber, at, classified == Classified::withRegistry);
        }
    }
    if (!complete_) return askAgent(at);
    if (!agentPID_) return std::nullopt;
    return confirm(at, *agentPID_, 0, nullptr);
}

std::optional<PiPWindow> PiPHitTest::numberedWindowAt(std::int64_t number, Point at, bool registryAsked) {
    const Numbered known = numbers_.at(number);
    if (auto found = confirm(at, known.owner, number, &known.listed)) return found;
    if (refused_) return std::nullopt;
    // Nothing known holds the point: ask the registry and the agent, as
    // without any knowledge.
    if (!registryAsked) registryAnswered(lookup_.pipAgentPID());
    if (agentPID_ != known.owner) {
        numbers_[number] = Numbered{known.owner, false, known.listed};
        return std::nullopt;
    }
    auto found = lookup_.pipWindow(at, known.owner);
    if (found && sameBounds(found->frame, known.listed)) match(found->element, number);
    return found;
}

bool PiPHitTest::mayHold(const AgentWindow& window, Point at) const {
    return !window.frame || (PiPLookup::isPiPFrame(*window.frame) && window.frame->contains(at));
}

std::optional<PiPWindow> PiPHitTest::confirm(Point at, std::int32_t pid, std::int64_t number, const Rect* listed) {
    // 0: the window matched to the number; 1: one shown where the list shows
    // it; 2: any other that may hold the point; -1: none of these.
    const auto rank = [&](const AgentWindow& w) {
        if (w.pid != pid) return -1;
        if (number != 0 && w.number == number) return 0;
        if (number != 0 && w.number != 0) return -1;
        if (!mayHold(w, at)) return -1;
        return listed && w.frame && sameBounds(*w.frame, *listed) ? 1 : 2;
    };
    // Outside everything known: decided without a call or an allocation.
    if (std::none_of(agentWindows_.begin(), agentWindows_.end(), [&](const AgentWindow& w) { return rank(w) >= 0; }))
        return std::nullopt;
    std::vector<std::pair<int, AXElementRef>> candidates;
    for (const auto& w : agentWindows_)
        if (const int r = rank(w); r >= 0) candidates.emplace_back(r, w.element);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [r, element] : candidates) {
        if (!find(element)) continue;  // an earlier read found it gone
        // Each read is learned, or its failure heard, through the listener.
        const auto frame = lookup_.axFrame(element);
        if (refused_) return std::nullopt;
        if (!frame || !PiPLookup::isPiPFrame(*frame) || !frame->contains(at)) continue;
        // Only where both agree is the number this window's: during the
        // system's opening animation another window may be shown there.
        if (number != 0 && sameBounds(*frame, *listed)) match(element, number);
        return PiPWindow{element, *frame};
    }
    return std::nullopt;
}

std::optional<PiPWindow> PiPHitTest::askAgent(Point at) {
    const auto pid = lookup_.pipAgentPID();
    registryAnswered(pid);
    if (!pid) return std::nullopt;
    // Its window list, heard through the listener, completes what is known.
    return lookup_.pipWindow(at, *pid);
}

// ---------------------------------------------------------------------------
// What the agent and the application's own reads and moves tell

void PiPHitTest::agentWindowSeen(const AXElementRef& element, std::int32_t pid) {
    // The watcher attached to this process after telling every window it
    // had: what was complete stays complete.
    if (pid != agentPID_) agentIs(pid);
    if (auto* known = find(element)) {
        if (clock_.now() - known->ownMove < kOwnMoveEcho) return;
        known->frame.reset();
    } else {
        agentWindows_.insert(agentWindows_.begin(), AgentWindow{element, pid, std::nullopt, 0, kDistantPast});
        if (agentWindows_.size() > kMostWindows) {
            agentWindows_.pop_back();
            complete_ = false;
        }
    }
    checkWhenQuiet();
}

void PiPHitTest::frameLearned(const AXElementRef& window, const std::optional<Point>& origin,
                              const std::optional<Size>& size, bool ownMove) {
    auto* known = find(window);
    if (!known) return;
    if (ownMove) known->ownMove = clock_.now();
    if (origin && size) {
        known->frame = Rect(*origin, *size);
        return;
    }
    // Half a frame says nothing of the other half.
    if (!known->frame) return;
    if (origin) known->frame->origin = *origin;
    if (size) known->frame->size = *size;
}

void PiPHitTest::frameUnread(const AXElementRef& window, AXError status) {
    switch (status) {
        case AXError::apiDisabled: refused_ = true; break;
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

void PiPHitTest::windowsListed(std::int32_t pid, const std::vector<AXElementRef>& windows) {
    if (pid != agentPID_) agentIs(pid);
    std::vector<AgentWindow> listed;
    for (const auto& element : windows) {
        const auto* known = find(element);
        listed.push_back(known ? *known : AgentWindow{element, pid, std::nullopt, 0, kDistantPast});
    }
    agentWindows_ = std::move(listed);
    complete_ = true;
    if (std::any_of(agentWindows_.begin(), agentWindows_.end(), [](const AgentWindow& w) { return !w.frame; }))
        checkWhenQuiet();
}

void PiPHitTest::agentIs(std::optional<std::int32_t> pid) {
    agentPID_ = pid;
    std::erase_if(agentWindows_, [&](const AgentWindow& w) { return w.pid != pid; });
}

PiPHitTest::AgentWindow* PiPHitTest::find(const AXElementRef& element) {
    for (auto& w : agentWindows_)
        if (w.element->isSameElement(*element)) return &w;
    return nullptr;
}

void PiPHitTest::forget(const AXElementRef& element) {
    std::erase_if(agentWindows_, [&](const AgentWindow& w) { return w.element->isSameElement(*element); });
}

void PiPHitTest::match(const AXElementRef& element, std::int64_t number) {
    for (auto& w : agentWindows_) {
        if (w.element->isSameElement(*element))
            w.number = number;
        else if (w.number == number)
            w.number = 0;
    }
}

void PiPHitTest::checkWhenQuiet() {
    if (check_) {
        heardSinceCheck_ = true;
        return;
    }
    check_ = clock_.scheduleRepeating(kQuietTime, [this](Timer& timer) { quietCheck(timer); });
}

void PiPHitTest::quietCheck(Timer& timer) {
    // Still changing, or in the user's hand: reads now would hold up the
    // pointer. Without the permission they would be refused, and the frames
    // left unknown until the agent's next notification.
    if (std::exchange(heardSinceCheck_, false) || activity_.userHolds() || !accessibility_.isProcessTrusted()) return;
    timer.invalidate();
    check_ = nullptr;
    if (std::exchange(numbersDue_, false)) noteWindows();
    std::vector<AXElementRef> changed;
    for (const auto& w : agentWindows_)
        if (!w.frame) changed.push_back(w.element);
    // Each is learned, or forgotten once found gone, through the listener.
    for (const auto& element : changed) lookup_.axFrame(element);
}

}  // namespace floatmere
