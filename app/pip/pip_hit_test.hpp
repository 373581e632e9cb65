#pragma once
// Which PiP window a press lands on, decided from what Floatmere already
// knows whenever that settles it, so that a press anywhere else asks nobody.
//
// Two kinds of knowledge, each trusted as far as it goes:
// - The window server's number of the window under the pointer, when the
//   event carries it (a tap where the session's events enter may see 0). It
//   is taken when the event happened: never stale. A number names one window
//   while it exists, its owner never changes, and numbers are not handed out
//   again: a window found in the window list under another owner than the
//   agent is another process's for good, and a press on it passes with no
//   call at all. A window is taken for the agent's only when its owner is
//   the agent's process as the registry last answered or as the agent's
//   notifications report it; before a press on it is withheld, the agent's
//   own element of it is read at that very point, or the registry is asked
//   again, which catches a process id given to another process since.
// - The agent's windows and their frames: every window that its
//   notifications name or its window list holds, every frame that Floatmere
//   reads, and every position it writes itself. A notification that is not
//   the echo of Floatmere's own move of that window says that the agent
//   moved or resized it: its frame is read again once the agent has been
//   quiet for a moment, the user holds no window and the permission is
//   there, off the path of any press. Once every window of the agent is known (its list was read at
//   start, or the watcher told each window of the process it attached to),
//   a press outside all of their frames is outside every PiP window; one
//   inside is confirmed by reading that window's frame where it is.
// An event that names no window is decided by the frames. When they are not
// known to be complete (the window list could not be read, an agent process
// started unannounced, a window could not be reached), the agent is asked for
// its windows as it always was, and its answer completes them.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/core/platform.hpp"
#include "app/pip/pip_activity.hpp"
#include "app/pip/pip_lookup.hpp"

namespace floatmere {

class PiPHitTest final : private PiPLookup::Listener {
public:
    // How long the agent stays quiet before the frames it changed are read.
    static constexpr double kQuietTime = 0.25;
    // A notification this soon after Floatmere moved that window is its echo.
    static constexpr double kOwnMoveEcho = 0.4;
    // The agent windows kept at most: the agent does not tell when a window
    // closes, so those it closed are only forgotten once a read fails.
    static constexpr std::size_t kMostWindows = 16;

    PiPHitTest(Clock& clock, Accessibility& accessibility, WindowServer& windowServer, PiPLookup& lookup,
               const PiPActivity& activity);
    // Stops the timer that reads changed frames.
    ~PiPHitTest() override;
    PiPHitTest(const PiPHitTest&) = delete;
    PiPHitTest& operator=(const PiPHitTest&) = delete;

    // Notes the owner of every window on screen now, so that presses on them
    // need not, and where the agent's windows are: one copy of the window
    // list, one registry query and, when the agent shows windows, its window
    // list and each window's frame. Returns where the window server shows the
    // agent's windows.
    std::vector<Rect> learnWindows();
    // The PiP window that contains `at` (as `PiPLookup::pipWindow`), given
    // the window server's number of the window under the pointer (0: none
    // named).
    std::optional<PiPWindow> windowAt(Point at, std::int64_t windowNumber);
    // A window of the agent process `pid`, as its notifications name it: a
    // new one, or one that may have moved or changed size.
    void agentWindowSeen(const AXElementRef& element, std::int32_t pid);
    // The displays changed: each new display's desktop is a new window,
    // noted once the change has settled.
    void displaysChanged();

private:
    // What the window list said of a window number.
    struct Numbered {
        std::int32_t owner = 0;
        bool agent = false;
        Rect listed;  // its bounds in that list
    };
    struct AgentWindow {
        AXElementRef element;
        std::int32_t pid = 0;
        std::optional<Rect> frame;  // none: not known, or changed since
        std::int64_t number = 0;    // its window number, once matched
        double ownMove = kDistantPast;
    };
    enum class Classified { unknown, withoutRegistry, withRegistry };

    void frameLearned(const AXElementRef& window, const std::optional<Point>& origin, const std::optional<Size>& size,
                      bool ownMove) override;
    void frameUnread(const AXElementRef& window, AXError status) override;
    void windowsListed(std::int32_t pid, const std::vector<AXElementRef>& windows) override;

    // Reads the list to learn the owner of `number`: `unknown` when that
    // cannot be told (no list, or the window has gone since the event), else
    // whether the registry had to be asked.
    Classified classify(std::int64_t number);
    // One copy of the window list and one registry query.
    void noteWindows();
    // The registry says the agent runs as `pid` (none: it does not run).
    void registryAnswered(std::optional<std::int32_t> pid);
    // Remembers the listed windows. Only with an owner known to be the agent's
    // or not (`registryAsked`) does a window's owner settle what it is.
    void note(const std::vector<WindowInfo>& listed, bool registryAsked);
    // `registryAsked`: the agent's process id was just asked for.
    std::optional<PiPWindow> numberedWindowAt(std::int64_t number, Point at, bool registryAsked);
    // The first of the agent's known windows that may hold `at` whose frame,
    // read now, holds it. With a `number`: the window matched to it, then
    // the unmatched windows of its owner, those where the list showed it
    // first.
    std::optional<PiPWindow> confirm(Point at, std::int32_t pid, std::int64_t number, const Rect* listed);
    bool mayHold(const AgentWindow& window, Point at) const;
    // Asks the registry and the agent, as without any knowledge.
    std::optional<PiPWindow> askAgent(Point at);

    // The agent runs as `pid` now: the windows of any other process are gone.
    void agentIs(std::optional<std::int32_t> pid);
    AgentWindow* find(const AXElementRef& element);
    void forget(const AXElementRef& element);
    // `element` is the window numbered `number`, and no other is.
    void match(const AXElementRef& element, std::int64_t number);
    // Reads what changed once the agent and the user are quiet.
    void checkWhenQuiet();
    void quietCheck(Timer& timer);

    Clock& clock_;
    Accessibility& accessibility_;
    WindowServer& windowServer_;
    PiPLookup& lookup_;
    const PiPActivity& activity_;
    Subscription listening_;

    std::optional<std::int32_t> agentPID_;
    std::unordered_map<std::int64_t, Numbered> numbers_;
    std::vector<AgentWindow> agentWindows_;  // newest first
    // Every window of `agentPID_` (none when no agent runs) is in agentWindows_.
    bool complete_ = false;
    // A read of this press was refused: the permission is missing.
    bool refused_ = false;

    std::shared_ptr<Timer> check_;
    bool heardSinceCheck_ = false;
    bool numbersDue_ = false;
};

}  // namespace floatmere
