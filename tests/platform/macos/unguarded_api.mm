// Uses -[NSApplication activate], introduced in macOS 14, with no @available
// check: for an older deployment target the check must fail on it.
#import <AppKit/AppKit.h>

void bringToFront() { [NSApp activate]; }
