#pragma once
// The seam between Floatmere's logic and the operating system. Every service
// the logic uses is one of the small interfaces below; a backend (the
// simulated desktop, or macOS) implements them and whoever builds the objects
// hands them over through `Platform`. Only typed values cross: geometry,
// window descriptions, property-list values (what the preferences hold),
// strings and view descriptions.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/core/geometry.hpp"
#include "app/core/plist_value.hpp"
#include "app/core/subscription.hpp"
#include "app/core/view_node.hpp"

namespace floatmere {

// ---------------------------------------------------------------------------
// Time, timers and the main queue

// A repeating timer on the main run loop.
class Timer {
public:
    virtual ~Timer() = default;
    // Stops the timer and releases its block, and with it whatever the block
    // captured, once a firing under way has returned (NSTimer's invalidate).
    // An object that a running timer's block holds strongly lives until
    // then; one it holds weakly, or by reference, must invalidate the timer
    // before it goes. Stopping a stopped timer does nothing.
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // The wall-clock date, in seconds since 1970-01-01T00:00:00Z.
    virtual double now() const = 0;
    // A repeating timer on the main run loop in the common modes, so it fires
    // on while a menu is tracked; the first firing comes one interval from
    // now. The block gets the timer so that it can stop it.
    virtual std::shared_ptr<Timer> scheduleRepeating(double interval, std::function<void(Timer&)> block) = 0;
    // A one-shot call on the main queue after `delay` seconds. The main run
    // loop serves the main queue in the common modes.
    virtual void after(double delay, std::function<void()> task) = 0;
    // A task posted to the main queue (common modes); safe to call from any
    // thread.
    virtual void post(std::function<void()> task) = 0;
};

// NSDate.distantPast: earlier than any time the clock can read.
inline constexpr double kDistantPast = -62135769600.0;

// ---------------------------------------------------------------------------
// Running applications and the workspace

struct RunningApplication {
    std::int32_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    // Running applications with this bundle identifier, in the system's order.
    virtual std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) const = 0;
    // Application launches, delivered on the main queue. The notification may
    // carry no application.
    virtual Subscription observeLaunches(std::function<void(const std::optional<RunningApplication>&)> handler) = 0;
    // Opens a URL or a file with the user's default application.
    virtual bool openURL(const std::string& url) = 0;
    virtual bool openFile(const std::string& path) = 0;
};

// ---------------------------------------------------------------------------
// Accessibility

enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    notImplemented = -25208,
    apiDisabled = -25211,
    noValue = -25212,
};

// An accessibility element (application or window) of another process.
// Shared references: the element stays usable while anyone holds it.
class AXElement {
public:
    virtual ~AXElement() = default;
    // CFEqual: the same element of the same process, however each reference
    // was obtained (two reads of a window list give distinct references).
    virtual bool isSameElement(const AXElement& other) const = 0;
};
using AXElementRef = std::shared_ptr<const AXElement>;

// One answer of another process through the Accessibility interface: its
// value, or the error it failed with. A success may carry no value: the
// attribute held something of another kind.
template <typename T>
struct AXAnswer {
    AXError status = AXError::failure;
    std::optional<T> value;

    explicit operator bool() const { return value.has_value(); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
};

// The attributes of a window the logic reads, and the kinds of their values.
// Each attribute has a verb of its own kind (`position`, `size`) over one
// read, so that a backend answers every attribute in one place.
enum class WindowAttribute { position, size };
using WindowValue = std::variant<Point, Size>;

// A move for the background queue, with a size to set as well or without;
// with both, `sizeFirst` orders the two writes.
struct BackgroundWrite {
    explicit BackgroundWrite(Point origin, std::optional<Size> size = std::nullopt, bool sizeFirst = false)
        : origin(origin), size(size), sizeFirst(sizeFirst) {}

    Point origin;
    std::optional<Size> size;
    bool sizeFirst;
};
// How the writes of one went: success for a write not asked for.
struct BackgroundWriteResult {
    AXError position = AXError::success;
    AXError size = AXError::success;
};

// What an observer reports of a window of the process it watches.
enum class WindowNotification { created, moved, resized };

class AXObserver;
// The observer's callback: observer, window concerned, what happened to it
// and the context given at registration (not owned).
using AXObserverCallback = void (*)(AXObserver& observer, const AXElementRef& window, WindowNotification notification,
                                    void* context);

class AXObserver {
public:
    virtual ~AXObserver() = default;
    // Asks to be told `notification` of the windows of `application`.
    virtual AXError observe(const AXElementRef& application, WindowNotification notification, void* context) = 0;
    // Puts the observer's run-loop source on the main run loop in the common
    // modes, so notifications arrive while a menu is tracked.
    virtual void addToMainRunLoop() = 0;
};

// The windows of other processes, read, moved and watched. Each call is a
// request to that process.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // AXIsProcessTrusted.
    virtual bool isProcessTrusted() = 0;
    // AXIsProcessTrustedWithOptions with the prompt option: the same answer,
    // and the system prompts the user when the permission is missing.
    virtual bool isProcessTrustedWithPrompt() = 0;
    virtual AXElementRef applicationElement(std::int32_t pid) = 0;
    // The application's windows.
    virtual AXAnswer<std::vector<AXElementRef>> windows(const AXElementRef& application) = 0;
    // One attribute of a window; no value when it holds something else than
    // a value of the attribute's kind.
    virtual AXAnswer<WindowValue> read(const AXElementRef& window, WindowAttribute attribute) = 0;
    // A window's top-left corner, and its size.
    AXAnswer<Point> position(const AXElementRef& window) { return readAs<Point>(window, WindowAttribute::position); }
    AXAnswer<Size> size(const AXElementRef& window) { return readAs<Size>(window, WindowAttribute::size); }
    // Whether the window lets its size be written.
    virtual AXAnswer<bool> isSizeSettable(const AXElementRef& window) = 0;
    // Moves the window's top-left corner, or sets its size with that corner
    // kept. `illegalArgument`, with nothing asked of the process, when the
    // value cannot be made.
    virtual AXError setPosition(const AXElementRef& window, Point origin) = 0;
    virtual AXError setSize(const AXElementRef& window, Size size) = 0;
    // A move, or a move and a resize, that the main thread does not wait
    // for: made on a serial queue of the backend's own, after the ones asked
    // for before it. One of the same window still waiting there is replaced
    // (the latest wins), and its `done` is never called. `done`, when given,
    // gets how each write went on the main queue. False, with nothing
    // queued, when the position value cannot be made; a size value that
    // cannot be made is told as `illegalArgument`, the move made all the same.
    virtual bool writeInBackground(const AXElementRef& window, const BackgroundWrite& write,
                                   std::function<void(BackgroundWriteResult)> done) = 0;
    // Drops the window's write still waiting on that queue; of one under
    // way, the call being made is finished and the other not made. Neither
    // is told.
    virtual void withdrawInBackground(const AXElementRef& window) = 0;
    // Reads the window's position and size on that same queue, once the
    // moves asked for before are made, and hands both answers to `done` on
    // the main queue. The main thread waits for none of it.
    virtual void readFrameInBackground(const AXElementRef& window,
                                       std::function<void(AXAnswer<Point>, AXAnswer<Size>)> done) = 0;
    // AXObserverCreate: none (with a non-success status) on failure.
    virtual std::unique_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback,
                                                       AXError& status) = 0;

private:
    template <typename T>
    AXAnswer<T> readAs(const AXElementRef& window, WindowAttribute attribute) {
        const auto answer = read(window, attribute);
        const T* value = answer ? std::get_if<T>(&*answer) : nullptr;
        return {answer.status, value ? std::optional<T>(*value) : std::nullopt};
    }
};

// ---------------------------------------------------------------------------
// The window server's window list and the screens

// One window of the window server's on-screen list, as CGWindowListCopyWindowInfo
// describes it.
struct WindowInfo {
    std::int64_t number = 0;    // kCGWindowNumber: names one window while it exists
    std::int32_t ownerPID = 0;  // kCGWindowOwnerPID
    Rect bounds;                // kCGWindowBounds, global display space
    std::int32_t layer = 0;     // kCGWindowLayer

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

class WindowServer {
public:
    virtual ~WindowServer() = default;
    // CGWindowListCopyWindowInfo(on-screen only, no relative window): the
    // windows front to back, each entry that lacks a number, an owner or
    // bounds left out; none when the window server does not answer.
    virtual std::optional<std::vector<WindowInfo>> onScreenWindows() = 0;
};

// One display, in screen space (origin bottom-left of the primary display, y up).
struct Screen {
    Rect frame;
    Rect visibleFrame;
};

class Screens {
public:
    virtual ~Screens() = default;
    // The screen list in the platform's order, primary (menu bar) first.
    virtual std::vector<Screen> screens() const = 0;
    // The screen with the keyboard focus, if any.
    virtual std::optional<Screen> mainScreen() const = 0;
    // The screen-parameters change notice, on the main thread. The system
    // sends one for every step of a change, so one change can bring several.
    virtual Subscription observeChanges(std::function<void()> handler) = 0;
    // A repeating timer on the main run loop, in the common modes, that
    // fires once per refresh of the display the pointer is on (a display
    // link), from its next refresh on. The block gets the timer so that it
    // can stop it. It may stop for good without a word (its display is
    // unplugged or asleep), or never start (no display at all).
    virtual std::shared_ptr<Timer> scheduleEveryRefresh(std::function<void(Timer&)> block) = 0;
};

// ---------------------------------------------------------------------------
// Input events

enum class EventType : std::uint32_t {
    null = 0,
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    tapDisabledByTimeout = 0xFFFFFFFE,
    tapDisabledByUserInput = 0xFFFFFFFF,
};

inline constexpr std::uint64_t eventMaskBit(EventType t) { return std::uint64_t{1} << static_cast<std::uint32_t>(t); }

class Event {
public:
    virtual ~Event() = default;
    virtual EventType type() const = 0;
    virtual Point location() const = 0;
    // The value whoever posted the event put into it; ordinary input
    // events carry 0.
    virtual std::int64_t userData() const = 0;
    virtual void setUserData(std::int64_t value) = 0;
    // The window server's number of the window under the pointer (its
    // "kCGWindowNumber"), 0 when the event names none.
    virtual std::int64_t windowUnderPointer() const = 0;
};

class EventTap {
public:
    virtual ~EventTap() = default;
};
using EventTapRef = std::shared_ptr<EventTap>;

// The tap callback: returns the event to let it pass (not owned), or null to
// swallow it.
using EventTapCallback = Event* (*)(EventType type, Event& event, void* userInfo);

enum class EventTapLocation { hid = 0, session = 1, annotatedSession = 2 };

class Events {
public:
    virtual ~Events() = default;
    // Where the pointer is now, in screen space (NSEvent mouseLocation).
    virtual Point mouseLocation() const = 0;
    // An active tap at the head of the given location; none without the
    // Accessibility permission.
    virtual EventTapRef createTap(EventTapLocation location, std::uint64_t mask, EventTapCallback callback,
                                  void* userInfo) = 0;
    // Adds the tap's run-loop source to the main run loop in the common modes,
    // so presses are seen while a menu is tracked.
    virtual void addTapToMainRunLoop(const EventTapRef& tap) = 0;
    virtual void enableTap(const EventTapRef& tap, bool enable) = 0;
    // An owned copy with every field of the event; none when it cannot be made.
    virtual std::unique_ptr<Event> copy(const Event& event) = 0;
    // Posts the event into the stream at the given tap location.
    virtual void post(EventTapLocation location, const Event& event) = 0;
    // Whether the left mouse button is held down now, in the combined state
    // of every source posting to the user's session.
    virtual bool leftButtonDown() const = 0;
};

// ---------------------------------------------------------------------------
// Preferences

// One preferences domain (NSUserDefaults).
class PreferencesDomain {
public:
    virtual ~PreferencesDomain() = default;
    virtual std::optional<PlistValue> object(const std::string& key) const = 0;
    virtual void setObject(const std::string& key, const PlistValue& value) = 0;
    virtual void removeObject(const std::string& key) = 0;

    // The stored boolean, or `fallback` when the key is absent or holds
    // anything else: each reader applies its own default.
    bool boolOr(const std::string& key, bool fallback) const {
        const auto stored = object(key);
        return stored ? stored->boolValue().value_or(fallback) : fallback;
    }
    // The key as the store's own boolean getter reads it: a boolean, a
    // non-zero number, or the text "YES", "true" or a non-zero integer is
    // true; anything else, or nothing, false.
    bool boolForKey(const std::string& key) const {
        const auto stored = object(key);
        if (!stored) return false;
        if (auto b = stored->boolValue()) return *b;
        if (auto n = stored->numberValue()) return *n != 0;
        if (const std::string* s = stored->stringValue()) {
            std::string lower(*s);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower == "yes" || lower == "true") return true;
            return std::strtol(s->c_str(), nullptr, 10) != 0;
        }
        return false;
    }
};

class Preferences {
public:
    virtual ~Preferences() = default;
    // The application's standard domain.
    virtual PreferencesDomain& standard() = 0;
};

// ---------------------------------------------------------------------------
// The user's files

class Environment {
public:
    virtual ~Environment() = default;
    // The current user's home folder, without a trailing slash.
    virtual std::string homeDirectory() const = 0;
};

// ---------------------------------------------------------------------------
// Login item, Safari extension

enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// The application's own login item (SMAppService.mainAppService).
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual LoginItemStatus status() = 0;
    // Each reports success; on failure the error text is set.
    virtual bool registerItem(std::string& error) = 0;
    virtual bool unregisterItem(std::string& error) = 0;
};

struct ExtensionState {
    bool isEnabled = false;
};

class SafariExtensions {
public:
    virtual ~SafariExtensions() = default;
    // Asks for the extension's state; the completion runs later, on a thread
    // of the system's choosing, with a state or none and an error.
    virtual void getState(
        const std::string& identifier,
        std::function<void(std::optional<ExtensionState>, std::optional<std::string> error)> completion) = 0;
    // Asks Safari to show the extension's preferences.
    virtual void showPreferences(const std::string& identifier,
                                 std::function<void(std::optional<std::string> error)> completion) = 0;
};

// ---------------------------------------------------------------------------
// The application object, status bar, menus and windows

// Something that performs menu actions by selector name ("showSettings").
class ActionTarget {
public:
    virtual ~ActionTarget() = default;
    virtual void performAction(const std::string& selector) = 0;
    // Asked each time the menu is shown: whether the item with this action
    // can be chosen now (validateMenuItem:).
    virtual bool validateAction(const std::string& /*selector*/) { return true; }
};

struct MenuItem {
    bool separator = false;
    std::string title;
    std::string action;              // selector; empty: no action (shown disabled)
    std::string keyEquivalent;       // with Command
    ActionTarget* target = nullptr;  // none: the responder chain (the application)
    bool on = false;                 // check mark

    static MenuItem separatorItem() {
        MenuItem m;
        m.separator = true;
        return m;
    }
};

struct Menu {
    std::vector<MenuItem> items;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual bool hasButton() const = 0;
    virtual void setButtonImage(const std::string& symbolName, const std::string& accessibilityDescription) = 0;
    virtual void setButtonAppearsDisabled(bool disabled) = 0;
    virtual void setVisible(bool visible) = 0;
    // Replaces the item's menu.
    virtual void setMenu(Menu menu) = 0;
};

// What a window hosts: a view that describes itself afresh each time it is
// drawn, and tells when it must be drawn again.
class HostedView {
public:
    virtual ~HostedView() = default;
    virtual ViewNode body() = 0;
    virtual Subscription observeInvalidation(std::function<void()> redraw) = 0;
};

enum StyleMask : unsigned { titled = 1, closable = 2, miniaturizable = 4, resizable = 8 };

// A question put to the user on a sheet of a window (an alert): what is
// asked, what it means, and the buttons, the first one the default. Each
// text is a localisation key, shown as it is without an entry.
struct Question {
    std::string message;
    std::string detail;
    std::vector<std::string> buttons;
};

class Window {
public:
    virtual ~Window() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setStyleMask(unsigned mask) = 0;
    virtual void setReleasedWhenClosed(bool released) = 0;
    virtual void center() = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual bool isVisible() const = 0;
    // Shows the question on a sheet of the window and returns at once; the
    // window takes no other input meanwhile. When the user chooses a button,
    // `answer` runs on the main thread with its index in `buttons`.
    virtual void ask(const Question& question, std::function<void(std::size_t button)> answer) = 0;
};

enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() = 0;
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) = 0;
    // The application is about to end (the process exits right after).
    virtual void applicationWillTerminate() = 0;
};

inline constexpr double kSquareStatusItemLength = -2.0;

class Application {
public:
    virtual ~Application() = default;
    // Not owned: the entry point keeps the delegate alive.
    virtual void setDelegate(ApplicationDelegate* delegate) = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Runs the main loop: launch, then events until termination.
    virtual int run() = 0;
    virtual bool isActive() const = 0;
    // Key-value observation of isActive with the initial and new options:
    // called at once with the current value, then with each new value.
    virtual Subscription observeActive(std::function<void(bool)> handler) = 0;
    virtual void activateIgnoringOtherApps() = 0;
    virtual void terminate() = 0;
    // The application icon's name, if the platform has one.
    virtual std::optional<std::string> applicationIconName() const = 0;
    virtual std::unique_ptr<StatusItem> statusItem(double length) = 0;
    // A window whose content view controller hosts the view, sized to it.
    virtual std::unique_ptr<Window> windowWithContent(std::shared_ptr<HostedView> content) = 0;
};

// ---------------------------------------------------------------------------

// Every service, handed to the objects that need them by whoever builds them.
struct Platform {
    Clock& clock;
    Workspace& workspace;
    Accessibility& accessibility;
    WindowServer& windowServer;
    Screens& screens;
    Events& events;
    Preferences& preferences;
    Environment& environment;
    LoginItem& loginItem;
    SafariExtensions& safariExtensions;
    Application& application;
};

}  // namespace floatmere
