#pragma once
// What Floatmere knows of the agent's windows without asking anybody: which
// window numbers are the agent's, the agent's windows and their frames, and
// whether those are all of them. Fed by AgentWindows; it never asks the
// system itself. What it trusts, and how far: docs/architecture.md.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/core/platform.hpp"
#include "app/pip/pip_window.hpp"

namespace floatmere {

class KnownWindows {
public:
    // A move or resize notice this soon after Floatmere wrote that window's
    // frame may be its echo.
    static constexpr double kOwnMoveEcho = 0.4;
    // The agent windows kept at most: the agent does not tell when a window
    // closes, so those it closed are only forgotten once a read fails.
    static constexpr std::size_t kMostWindows = 16;

    // What the window list said of a window number.
    struct Numbered {
        std::int32_t owner = 0;
        bool agent = false;
        Rect listed;  // its bounds in that list
    };

    std::optional<std::int32_t> agentPID() const { return agentPID_; }
    // Every window of the agent (none when no agent runs) is known.
    bool complete() const { return complete_; }
    // The agent shows no window: all of them are known.
    void noneShown() { complete_ = true; }
    const Numbered* numbered(std::int64_t number) const;
    // `number` turned out not to be the agent's after all.
    void notTheAgents(std::int64_t number);

    // The agent runs as `pid` now: the windows of any other process are gone.
    void agentIs(std::optional<std::int32_t> pid);
    // The registry says the agent runs as `pid` (none: it does not run).
    void registryAnswered(std::optional<std::int32_t> pid);
    // Remembers the listed windows. Only with an owner known to be the
    // agent's or not (`registryAsked`) does a window's owner settle what it is.
    void note(const std::vector<WindowInfo>& listed, bool registryAsked);

    // The agent's notification names a window of process `pid` at `now`:
    // whether it is the echo of Floatmere's own write. A creation is never
    // one; a move or resize is one only right after Floatmere wrote that
    // same window. Either way a frame is left to read once the agent is
    // quiet: the agent may have moved the window on its own meanwhile, and
    // only a read tells whether it matches what was written.
    bool seen(const AXElementRef& element, std::int32_t pid, WindowNotification notification, double now);
    // Floatmere wrote the window's frame at `now`.
    void wrote(const AXElementRef& window, double now);
    // When Floatmere last wrote the window's frame.
    double lastWrite(const AXElementRef& window) const;
    // A window's position, its size or both, as read, or as Floatmere itself
    // just wrote it (`ownWrite`).
    void learned(const AXElementRef& window, const std::optional<Point>& origin, const std::optional<Size>& size,
                 bool ownWrite);
    // A read of the window failed with `status`.
    void unread(const AXElementRef& window, AXError status);
    // Every window that the agent process `pid` has now: true when a frame
    // among them is unknown.
    bool listed(std::int32_t pid, const std::vector<AXElementRef>& windows);

    // The agent's windows of process `pid` that may hold `at`, best first.
    // With a `number`: the window matched to it, then the unmatched windows
    // shown where the list shows it (`listed`), then the other unmatched ones.
    std::vector<AXElementRef> candidates(Point at, std::int32_t pid, std::int64_t number, const Rect* listed) const;
    bool isKnown(const AXElementRef& element) const;
    // The listed window is known to be another of the agent's windows than
    // `window`: its number is matched to that one, or it shows exactly
    // where that one is known to be.
    bool isAnothers(const WindowInfo& listed, const AXElementRef& window) const;
    // The window list's bounds and the accessibility frame of one window
    // agree, once the system's opening animation is over.
    static bool sameBounds(const Rect& a, const Rect& b);
    // `element` is the window numbered `number`, and no other is.
    void match(const AXElementRef& element, std::int64_t number);
    // The windows whose frames are unknown, or to be read again.
    std::vector<AXElementRef> unknownFrames() const;

private:
    struct AgentWindow {
        AXElementRef element;
        std::int32_t pid = 0;
        std::optional<Rect> frame;  // none: not known, or changed since
        std::int64_t number = 0;    // its window number, once matched
        // `frame` is what Floatmere wrote, and a notice came since: it is
        // read again once the agent is quiet.
        bool readAgain = false;

        bool frameToRead() const { return !frame || readAgain; }
    };

    AgentWindow* find(const AXElementRef& element);
    const AgentWindow* find(const AXElementRef& element) const;
    void forget(const AXElementRef& element);
    // 0: the window matched to the number; 1: one shown where the list shows
    // it; 2: any other that may hold the point; -1: none of these.
    int rank(const AgentWindow& window, Point at, std::int32_t pid, std::int64_t number, const Rect* listed) const;

    std::optional<std::int32_t> agentPID_;
    std::unordered_map<std::int64_t, Numbered> numbers_;
    std::vector<AgentWindow> agentWindows_;  // newest first
    struct Write {
        AXElementRef window;
        double at = kDistantPast;
    };
    std::vector<Write> writes_;  // Floatmere's last write of each window, newest first
    bool complete_ = false;
};

}  // namespace floatmere
