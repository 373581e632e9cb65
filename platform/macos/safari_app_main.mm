// Floatmere for Safari, the App Store's container of the Safari extension:
// Safari takes a web extension from an app it got from the App Store, and an
// app that takes Accessibility control of other apps' windows cannot be one.
// The app itself only says where the extension is turned on and opens that
// place in Safari's settings; closing its window quits it.
#import <AppKit/AppKit.h>
#import <SafariServices/SafariServices.h>

#include "app/core/identity.hpp"
#include "platform/macos/macos_bridge.hpp"

@interface FloatmereSafariAppDelegate : NSObject <NSApplicationDelegate>
- (void)showSafariSettings:(id)sender;
@end

@implementation FloatmereSafariAppDelegate {
    NSWindow* _window;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    NSTextField* title = [NSTextField labelWithString:@"Floatmere for Safari"];
    title.font = [NSFont preferredFontForTextStyle:NSFontTextStyleTitle2 options:@{}];
    NSTextField* text = [NSTextField
        wrappingLabelWithString:@"This app adds Floatmere's extension to Safari: a Picture in Picture button over "
                                @"videos, ⌥P for the page's main video, and Picture in Picture when you leave a tab "
                                @"whose video plays. Turn it on in Safari's settings, under Extensions."];
    text.preferredMaxLayoutWidth = 360;
    NSButton* button = [NSButton buttonWithTitle:@"Open Safari Settings"
                                          target:self
                                          action:@selector(showSafariSettings:)];
    NSStackView* stack = [NSStackView stackViewWithViews:@[ title, text, button ]];
    stack.orientation = NSUserInterfaceLayoutOrientationVertical;
    stack.alignment = NSLayoutAttributeLeading;
    stack.spacing = 12;
    stack.edgeInsets = NSEdgeInsetsMake(20, 20, 20, 20);

    NSViewController* controller = [[NSViewController alloc] initWithNibName:nil bundle:nil];
    controller.view = stack;
    _window = [NSWindow windowWithContentViewController:controller];
    _window.title = @"Floatmere for Safari";
    [_window center];
    [_window makeKeyAndOrderFront:nil];
    [NSApp activate];
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
    return YES;
}

- (void)showSafariSettings:(id)sender {
    NSString* identifier = floatmere::macos::toNSString(floatmere::Identity::kExtensionIdentifier);
    [SFSafariApplication showPreferencesForExtensionWithIdentifier:identifier completionHandler:nil];
}

@end

int main() {
    @autoreleasepool {
        NSApplication* application = NSApplication.sharedApplication;
        FloatmereSafariAppDelegate* delegate = [[FloatmereSafariAppDelegate alloc] init];
        application.delegate = delegate;
        [application run];
    }
    return 0;
}
