#include "platform/macos/macos_application.hpp"

#import <AppKit/AppKit.h>

#include <utility>

#include "platform/macos/macos_bridge.hpp"
#include "platform/macos/macos_view_renderer.hpp"

// Hands the application's delegate messages to the logic's delegate.
@interface FloatmereApplicationDelegate : NSObject <NSApplicationDelegate>
@property(nonatomic) floatmere::ApplicationDelegate* target;
@end

@implementation FloatmereApplicationDelegate

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    if (_target) _target->applicationDidFinishLaunching();
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
    return _target ? _target->applicationShouldHandleReopen(flag) : YES;
}

- (void)applicationWillTerminate:(NSNotification*)notification {
    if (_target) _target->applicationWillTerminate();
}

@end

// A menu item's action: the selector name, performed by the logic's target,
// which also says, each time the menu opens, whether the item can be chosen.
@interface FloatmereMenuAction : NSObject <NSMenuItemValidation>
- (instancetype)initWithTarget:(floatmere::ActionTarget*)target selector:(const std::string&)selector;
- (void)perform:(id)sender;
@end

@implementation FloatmereMenuAction {
    floatmere::ActionTarget* _target;
    std::string _selector;
}

- (instancetype)initWithTarget:(floatmere::ActionTarget*)target selector:(const std::string&)selector {
    if ((self = [super init])) {
        _target = target;
        _selector = selector;
    }
    return self;
}

- (void)perform:(id)sender {
    _target->performAction(_selector);
}

- (BOOL)validateMenuItem:(NSMenuItem*)menuItem {
    return _target->validateAction(_selector);
}

@end

namespace floatmere::macos {

namespace {

NSMenu* menu(const Menu& description) {
    NSMenu* menu = [[NSMenu alloc] init];
    for (const MenuItem& item : description.items) {
        if (item.separator) {
            [menu addItem:[NSMenuItem separatorItem]];
            continue;
        }
        NSMenuItem* entry = [[NSMenuItem alloc] initWithTitle:toNSString(item.title)
                                                       action:nil
                                                keyEquivalent:toNSString(item.keyEquivalent)];
        // Without an action the menu shows the item disabled.
        if (!item.action.empty()) {
            if (item.target) {
                FloatmereMenuAction* action = [[FloatmereMenuAction alloc] initWithTarget:item.target
                                                                                 selector:item.action];
                // The item refers to its target weakly; the represented object keeps it.
                entry.representedObject = action;
                entry.target = action;
                entry.action = @selector(perform:);
            } else {
                // No target: the action goes up the responder chain to the application.
                entry.action = NSSelectorFromString(toNSString(item.action));
            }
        }
        entry.state = item.on ? NSControlStateValueOn : NSControlStateValueOff;
        [menu addItem:entry];
    }
    return menu;
}

class MacStatusItem final : public StatusItem {
public:
    explicit MacStatusItem(NSStatusItem* item) : item_(item) {}
    ~MacStatusItem() override { [NSStatusBar.systemStatusBar removeStatusItem:item_]; }

    bool hasButton() const override { return item_.button != nil; }
    void setButtonImage(const std::string& symbolName, const std::string& accessibilityDescription) override {
        item_.button.image = [NSImage imageWithSystemSymbolName:toNSString(symbolName)
                                       accessibilityDescription:toNSString(accessibilityDescription)];
    }
    void setButtonAppearsDisabled(bool disabled) override { item_.button.appearsDisabled = disabled; }
    void setVisible(bool visible) override { item_.visible = visible; }
    void setMenu(Menu description) override { item_.menu = menu(description); }

private:
    NSStatusItem* item_;
};

class MacWindow final : public Window {
public:
    explicit MacWindow(NSWindow* window) : window_(window) {}

    void setTitle(const std::string& title) override { window_.title = toNSString(title); }
    void setStyleMask(unsigned mask) override { window_.styleMask = static_cast<NSWindowStyleMask>(mask); }
    void setReleasedWhenClosed(bool released) override { window_.releasedWhenClosed = released; }
    void center() override { [window_ center]; }
    void makeKeyAndOrderFront() override {
        // From macOS 14 on, activating is a request that the active
        // application may decline, or grant later: the window is put in front
        // of every application's windows whether or not that happened, and
        // made key for when it does.
        [window_ orderFrontRegardless];
        [window_ makeKeyAndOrderFront:nil];
    }
    bool isVisible() const override { return window_.visible; }
    void ask(const Question& question, std::function<void(std::size_t)> answer) override {
        NSAlert* alert = [[NSAlert alloc] init];
        alert.messageText = localized(question.message);
        alert.informativeText = localized(question.detail);
        for (const std::string& title : question.buttons) [alert addButtonWithTitle:localized(title)];
        const NSModalResponse count = static_cast<NSModalResponse>(question.buttons.size());
        // The completion runs on the main thread once a button ends the sheet.
        [alert beginSheetModalForWindow:window_
                      completionHandler:^(NSModalResponse response) {
                        const NSModalResponse index = response - NSAlertFirstButtonReturn;
                        if (answer && index >= 0 && index < count) answer(static_cast<std::size_t>(index));
                      }];
    }

private:
    // A key without an entry in the default table shows as itself.
    static NSString* localized(const std::string& key) {
        return [NSBundle.mainBundle localizedStringForKey:toNSString(key) value:nil table:nil];
    }

    NSWindow* window_;
};

}  // namespace

struct MacApplication::Objects {
    FloatmereApplicationDelegate* delegate = [[FloatmereApplicationDelegate alloc] init];
};

MacApplication::MacApplication() : objects_(std::make_unique<Objects>()) { [NSApplication sharedApplication]; }

MacApplication::~MacApplication() = default;

void MacApplication::setDelegate(ApplicationDelegate* delegate) {
    objects_->delegate.target = delegate;
    // The application refers to its delegate weakly; objects_ keeps it.
    NSApp.delegate = objects_->delegate;
}

void MacApplication::setActivationPolicy(ActivationPolicy policy) {
    [NSApp setActivationPolicy:static_cast<NSApplicationActivationPolicy>(policy)];
}

int MacApplication::run() {
    [NSApp run];
    return 0;
}

bool MacApplication::isActive() const { return NSApp.active; }

Subscription MacApplication::observeActive(std::function<void(bool)> handler) {
    // The documented notifications, not key-value observation of `active`,
    // which AppKit does not document as observable. The state as it is now
    // comes first, as the logic expects of a new subscription.
    NSNotificationCenter* center = NSNotificationCenter.defaultCenter;
    id becameActive = [center addObserverForName:NSApplicationDidBecomeActiveNotification
                                          object:NSApp
                                           queue:NSOperationQueue.mainQueue
                                      usingBlock:^(NSNotification*) {
                                        handler(true);
                                      }];
    id resignedActive = [center addObserverForName:NSApplicationDidResignActiveNotification
                                            object:NSApp
                                             queue:NSOperationQueue.mainQueue
                                        usingBlock:^(NSNotification*) {
                                          handler(false);
                                        }];
    handler(NSApp.active);
    return Subscription([center, becameActive, resignedActive] {
        [center removeObserver:becameActive];
        [center removeObserver:resignedActive];
    });
}

void MacApplication::activateIgnoringOtherApps() {
    // From macOS 14 on, activating "ignoring other apps" is deprecated and has
    // no effect; plain (cooperative) activation is what remains, and the
    // window that follows brings itself to the front.
    [NSApp activate];
}

void MacApplication::terminate() { [NSApp terminate:nil]; }

std::optional<std::string> MacApplication::applicationIconName() const {
    return toStdString(NSImageNameApplicationIcon);
}

std::unique_ptr<StatusItem> MacApplication::statusItem(double length) {
    NSStatusItem* item = [NSStatusBar.systemStatusBar statusItemWithLength:length];
    if (!item) return nullptr;
    return std::make_unique<MacStatusItem>(item);
}

std::unique_ptr<Window> MacApplication::windowWithContent(std::shared_ptr<HostedView> content) {
    FloatmereHostingController* controller = [[FloatmereHostingController alloc] initWithContent:std::move(content)];
    return std::make_unique<MacWindow>([NSWindow windowWithContentViewController:controller]);
}

}  // namespace floatmere::macos
