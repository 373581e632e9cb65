#pragma once
// The one model of the PiP agent's windows: finds the agent, watches it,
// reads and moves its windows, decides which of them a press lands on, and
// remembers which take sizes. Nothing else reads or moves them. How a press
// is decided: docs/architecture.md. Main thread only, except the background
// writes the platform makes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/core/platform.hpp"
#include "app/core/subscribers.hpp"
#include "app/pip/known_windows.hpp"
#include "app/pip/pip_holder.hpp"
#include "app/pip/pip_window.hpp"

namespace floatmere {

class AgentWindows {
public:
    // One read of the agent: its value, or the status it failed with.
    template <typename T>
    using Read = AXAnswer<T>;

    // How long the agent stays quiet before the frames it changed are read.
    static constexpr double kQuietTime = 0.25;
    // How often, meanwhile, it looks whether the agent has been quiet that long.
    static constexpr double kQuietCheckInterval = 0.05;

    AgentWindows(const Platform& platform, const PiPHolder& holder, const PermissionGate& permission, Log& log);
    // Stops the timer that reads changed frames; releasing the observer
    // takes it off the run loop.
    ~AgentWindows();
    AgentWindows(const AgentWindows&) = delete;
    AgentWindows& operator=(const AgentWindows&) = delete;

    // Where the window server shows `window` while the system opens it at
    // `final`: of the agent's listed windows wider than
    // PiPWindow::kMinimumWidth that are not known to be another of its
    // windows, the one nearest to `final`.
    std::optional<Rect> shownOpening(const AXElementRef& window, const Rect& final,
                                     const std::vector<WindowInfo>& listed, std::int32_t owner) const;

    // Once the application can act: notes the owner of every window on
    // screen now, so that presses on them need not, and where the agent's
    // windows are (one copy of the window list, one registry query and, when
    // the agent shows windows, its window list and each window's frame);
    // then follows the display changes.
    void start();
    // Where the window server showed the agent's windows at start.
    const std::vector<Rect>& shownAtStart() const { return shownAtStart_; }

    // Reads, each told to what is known.
    std::optional<std::int32_t> pipAgentPID() const;
    // Position and size of an element; none when either read fails.
    Read<Rect> axFrame(const AXElementRef& element);
    // Each half of it alone, in one read; a value of another type reads as zero.
    Read<Point> axPosition(const AXElementRef& element);
    Read<Size> axSize(const AXElementRef& element);
    // The agent's first window containing the point (half-open) that is a
    // PiP window, asking the agent afresh; a window list that cannot be read
    // is logged.
    std::optional<PiPWindow> pipWindow(Point at);
    // The PiP window that a press at `at` lands on, given the window
    // server's number of the window under the pointer (0: none named).
    std::optional<PiPWindow> windowAt(Point at, std::int64_t windowNumber);
    // The agent's first PiP window in its list's order, and all of them;
    // none, without a log line, when its windows cannot be read.
    std::optional<PiPWindow> openPiPWindow();
    std::vector<PiPWindow> openPiPWindows();

    // Floatmere's own moves: each stamps the window's last own write with
    // `now`, then sets its top-left corner. Nothing is written when the
    // position value cannot be made; the stamp stays.
    void moveWindow(const AXElementRef& element, Point origin, double now);
    // The same, written off the main thread: it returns at once, and a move
    // of the same window not yet begun gives way to this one.
    void moveWindowInBackground(const AXElementRef& element, Point origin, double now);
    // The same writer for a glide's step: the top-left corner and, when the
    // write has one, the size, in the write's order, known once made; `done`
    // gets how it went on the main queue, unless a later write of the window
    // took its place or this object is gone. Nothing is written when the
    // position value cannot be made; the stamp stays.
    void writeFrameInBackground(const AXElementRef& element, const BackgroundWrite& write, double now,
                                std::function<void(BackgroundWriteResult)> done);
    // Drops the glide's step of the window still waiting on the writer: a
    // move made now, or a frame read now, must not be followed by it.
    void withdrawInBackground(const AXElementRef& element);
    // The window's frame read on the background writer once the moves asked
    // for before are made, told to what is known and handed to `done` on the
    // main queue (none when either read failed). The main thread waits for
    // nothing; `done` is not called once this object is gone.
    void axFrameInBackground(const AXElementRef& element, std::function<void(std::optional<Rect>)> done);
    // The window's size alone, read the same way (its position is read too);
    // `done` gets the size, or the status it failed with.
    void axSizeInBackground(const AXElementRef& element, std::function<void(Read<Size>)> done);
    // Floatmere's own resize, its top-left corner kept: the write's status
    // (`illegalArgument` also when the size value cannot be made).
    AXError resizeWindow(const AXElementRef& element, Size size, double now);
    // When Floatmere last wrote the window's position or size.
    double lastOwnMove(const AXElementRef& window) const { return known_.lastWrite(window); }

    // Whether the window takes sizes: the agent is asked once per window
    // (`asked`: just now), and one refused write is its answer for good.
    struct SizeAnswer {
        bool takes = true;
        bool asked = false;
    };
    SizeAnswer takesSizes(const AXElementRef& window);
    void sizeRefused(const AXElementRef& window);
    // The agent has refused this window a size.
    bool keepsItsSize(const AXElementRef& window) const;

    // Watches the agent process `pid` with an observer, replacing the one
    // before; false when it cannot be made.
    bool observe(std::int32_t pid);
    std::int32_t observedPID() const { return observedPID_; }
    // The windows of the agent process `pid`, each noted as announced; none
    // when its list cannot be read.
    std::optional<std::vector<AXElementRef>> announcedWindows(std::int32_t pid);
    // Told of every notification of the observed agent, once what is known
    // has taken it in; `echo`: it follows Floatmere's own write of that
    // window (a creation never does).
    Subscription onNotice(
        std::function<void(WindowNotification notification, const AXElementRef& window, bool echo)> handler);

private:
    struct Confirmed {
        std::optional<PiPWindow> window;
        bool refused = false;  // a read was refused: the permission is missing
    };

    static void observerCallback(AXObserver& observer, const AXElementRef& element, WindowNotification notification,
                                 void* context);
    void noticed(WindowNotification notification, const AXElementRef& element);
    bool seen(const AXElementRef& element, std::int32_t pid, WindowNotification notification);

    // `f`, given this object, as a callback of the background writer that
    // does nothing once this object is gone.
    template <typename F>
    auto whileAlive(F f) {
        return [weak = std::weak_ptr<AgentWindows*>(self_), f = std::move(f)](auto&&... args) {
            if (const auto self = weak.lock()) f(**self, std::forward<decltype(args)>(args)...);
        };
    }
    std::optional<std::vector<AXElementRef>> windowList(std::int32_t pid);
    std::optional<PiPWindow> pipWindow(Point at, std::int32_t pid);
    // One half of a frame as the agent answered it: a failure is told to what
    // is known; a value of the wrong type reads as zero, not as a failure.
    template <typename T>
    Read<T> half(const AXElementRef& element, AXAnswer<T> answer);
    // The agent process's window list, as it answers.
    std::optional<std::vector<AXElementRef>> readWindowList(std::int32_t pid);
    void learned(const AXElementRef& window, const std::optional<Point>& origin, const std::optional<Size>& size,
                 bool ownWrite);

    // Reads the list to learn the owner of `number`: none when that cannot
    // be told (no list, or the window has gone since the event), else
    // whether the registry had to be asked.
    std::optional<bool> classify(std::int64_t number);
    // One copy of the window list and one registry query.
    void noteWindows();
    std::optional<PiPWindow> numberedWindowAt(std::int64_t number, Point at, bool registryAsked);
    // The first known window that may hold `at` whose frame, read now, holds it.
    Confirmed confirm(Point at, std::int32_t pid, std::int64_t number, const Rect* listed);
    // Asks the registry and the agent, as without any knowledge.
    std::optional<PiPWindow> askAgent(Point at);
    // Reads what changed once the agent and the user are quiet.
    void checkWhenQuiet();
    void quietCheck(Timer& timer);
    void displaysChanged();

    Clock& clock_;
    const Workspace& workspace_;
    Accessibility& accessibility_;
    WindowServer& windowServer_;
    Screens& screens_;
    const PiPHolder& holder_;
    const PermissionGate& permission_;
    Log& log_;

    KnownWindows known_;
    // Held while this object lives: background answers arriving later find it gone.
    std::shared_ptr<AgentWindows*> self_ = std::make_shared<AgentWindows*>(this);
    std::vector<Rect> shownAtStart_;
    // The window a glide last wrote: a press withdraws its step still
    // waiting, which would land after the frame the press reads.
    AXElementRef glideWritten_;
    std::shared_ptr<Timer> check_;
    double lastHeard_ = kDistantPast;
    bool numbersDue_ = false;
    Subscription displays_;

    // The windows asked whether they take sizes, and the answers, the most
    // recently asked first; as many as KnownWindows keeps.
    struct Sizes {
        AXElementRef window;
        bool takes = true;
    };
    std::vector<Sizes> sizes_;
    std::vector<Sizes>::iterator sizesOf(const AXElementRef& window);
    void answered(const AXElementRef& window, bool takes);

    std::unique_ptr<AXObserver> observer_;
    std::int32_t observedPID_ = 0;
    Subscribers<WindowNotification, const AXElementRef&, bool> noticeHandlers_;
};

}  // namespace floatmere
