#pragma once
// Which PiP window a press lands on, asking the PiP agent only when the press
// can be on one of its windows.
//
// Why the answer can be trusted although most presses ask nobody:
// - Every mouse event carries the window server's number of the window under
//   the pointer, taken when the event happened: it is never stale.
// - A number names one window while it exists, its owner never changes, and
//   numbers are not handed out again. A window found in the window list under
//   another owner than the agent is therefore another process's for good: a
//   press on it passes with no call at all.
// - The agent's process id is the registry's last answer or the one its
//   observer reports from. A window is taken for the agent's only when its
//   owner is that process; and before a press on it is withheld, either the
//   agent's own element of it is read at that very point, or the registry is
//   asked again. A process id given to another process since the agent ended
//   is caught there.
// - Where the agent's window is, and how large, is read from the window at
//   every press: the agent may move or resize it without telling anybody.
// - An event that names no window (one a program posted), or a window list
//   that cannot be read, leaves the question to the agent, as it always was.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/core/platform.hpp"
#include "app/pip/pip_lookup.hpp"

namespace floatmere {

class PiPHitTest {
public:
    PiPHitTest(WindowServer& windowServer, PiPLookup& lookup) : windowServer_(windowServer), lookup_(lookup) {}

    // Notes the owner of every window on screen now, so that presses on them
    // need not: one copy of the window list and one registry query. Returns
    // where the agent's windows are shown.
    std::vector<Rect> learnWindows();
    // The PiP window that contains `at` (as `PiPLookup::pipWindow`), given
    // the window server's number of the window under the pointer (0: none
    // named).
    std::optional<PiPWindow> windowAt(Point at, std::int64_t windowNumber);
    // A window of the agent process `pid`, as its notifications name it.
    void agentWindowSeen(const AXElementRef& element, std::int32_t pid);

private:
    struct Known {
        std::int32_t owner = 0;
        bool agent = false;
        AXElementRef element;  // the agent's element of this window, once found
    };
    struct Seen {
        AXElementRef element;
        std::int32_t pid = 0;
    };
    enum class Classified { unknown, withoutRegistry, withRegistry };
    // Reads the list to learn the owner of `number`: `unknown` when that cannot be
    // told (no list, or the window has gone since the event), else whether
    // the registry had to be asked.
    Classified classify(std::int64_t number);
    // Remembers the listed windows. Only with an owner known to be the agent's
    // or not (`registryAsked`) does a window's owner settle what it is.
    void note(const std::vector<WindowInfo>& listed, bool registryAsked);
    // `registryAsked`: the agent's process id was just asked for.
    std::optional<PiPWindow> agentWindowAt(Known& window, Point at, bool registryAsked);
    // `element` is the agent's element of `window`, and of no other.
    void match(Known& window, const AXElementRef& element);

    static constexpr std::size_t kMaximumUnmatched = 16;

    WindowServer& windowServer_;
    PiPLookup& lookup_;
    std::optional<std::int32_t> agentPID_;
    std::unordered_map<std::int64_t, Known> windows_;
    // The agent's windows it told about that no number is known for yet, oldest first.
    std::vector<Seen> unmatched_;
};

}  // namespace floatmere
