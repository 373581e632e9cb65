// The same use inside an @available check: the check must pass it for any
// deployment target.
#import <AppKit/AppKit.h>

void bringToFront() {
    if (@available(macOS 14.0, *)) [NSApp activate];
}
