#include "platform/macos/macos_screens.hpp"

#import <AppKit/AppKit.h>
#import <QuartzCore/QuartzCore.h>

#include <memory>
#include <utility>

// The target of one display link: runs the block given at each refresh.
@interface FloatmereFrameTarget : NSObject
- (instancetype)initWithHandler:(std::function<void()>)handler;
- (void)refresh:(CADisplayLink*)link;
@end

@implementation FloatmereFrameTarget {
    std::function<void()> _handler;
}

- (instancetype)initWithHandler:(std::function<void()>)handler {
    if ((self = [super init])) _handler = std::move(handler);
    return self;
}

- (void)refresh:(CADisplayLink*)link {
    if (_handler) _handler();
}

@end

namespace floatmere::macos {

namespace {

Rect rect(NSRect r) { return Rect(r.origin.x, r.origin.y, r.size.width, r.size.height); }

Screen screen(NSScreen* s) { return Screen{rect(s.frame), rect(s.visibleFrame)}; }

// The run loop keeps the display link and the link keeps its target, whose
// handler keeps this wrapper: as with the clock's timers, the link runs
// until it is invalidated, and nothing cycles once it is.
class MacFrameTimer final : public Timer {
public:
    void invalidate() override {
        valid_ = false;
        [link_ invalidate];
    }
    bool isValid() const override { return valid_; }

    __weak CADisplayLink* link_ = nil;
    bool valid_ = true;
};

}  // namespace

std::vector<Screen> MacScreens::screens() const {
    std::vector<Screen> result;
    for (NSScreen* s in NSScreen.screens) result.push_back(screen(s));
    return result;
}

std::optional<Screen> MacScreens::mainScreen() const {
    NSScreen* s = NSScreen.mainScreen;
    if (!s) return std::nullopt;
    return screen(s);
}

Subscription MacScreens::observeChanges(std::function<void()> handler) {
    NSNotificationCenter* center = NSNotificationCenter.defaultCenter;
    id token = [center addObserverForName:NSApplicationDidChangeScreenParametersNotification
                                   object:nil
                                    queue:NSOperationQueue.mainQueue
                               usingBlock:^(NSNotification*) {
                                 handler();
                               }];
    return Subscription([center, token] { [center removeObserver:token]; });
}

std::shared_ptr<Timer> MacScreens::scheduleEveryRefresh(std::function<void(Timer&)> block) {
    // The display under the pointer, where a drag starts; the first one
    // (the menu bar's) when the pointer is on none. The pointer is in the
    // screens' space, y upwards: on a display's top row it is at the frame's
    // maxY, which a half-open test leaves out, so the test is closed and the
    // first display that holds the pointer wins.
    NSScreen* display = nil;
    const NSPoint pointer = NSEvent.mouseLocation;
    for (NSScreen* s in NSScreen.screens)
        if (!display && rect(s.frame).containsClosed(Point{pointer.x, pointer.y})) display = s;
    if (!display) display = NSScreen.screens.firstObject;
    auto timer = std::make_shared<MacFrameTimer>();
    if (!display) {
        timer->valid_ = false;
        return timer;
    }
    FloatmereFrameTarget* target = [[FloatmereFrameTarget alloc] initWithHandler:[timer, block = std::move(block)] {
        if (timer->isValid()) block(*timer);
    }];
    CADisplayLink* link = [display displayLinkWithTarget:target selector:@selector(refresh:)];
    // Common modes: it keeps pace while a menu tracks, as the tap does.
    [link addToRunLoop:NSRunLoop.mainRunLoop forMode:NSRunLoopCommonModes];
    timer->link_ = link;
    return timer;
}

}  // namespace floatmere::macos
