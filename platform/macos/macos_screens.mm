#include "platform/macos/macos_screens.hpp"

#import <AppKit/AppKit.h>

namespace floatmere::macos {

namespace {

Rect rect(NSRect r) { return Rect(r.origin.x, r.origin.y, r.size.width, r.size.height); }

Screen screen(NSScreen* s) { return Screen{rect(s.frame), rect(s.visibleFrame)}; }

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

}  // namespace floatmere::macos
