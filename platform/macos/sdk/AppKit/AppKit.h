// AppKit: the application object, events, running applications and the
// workspace, screens, the status bar and menus, windows and view controllers, views,
// stack views and auto layout, controls, images, fonts and colours, alerts.
#pragma once

#include <CoreGraphics/CGColor.h>
#include <Foundation/Foundation.h>
#include <sys/types.h>

// From here to the matching end, a pointer counts as nonnull unless it is marked nullable, so only
// marked results need a nil check.
NS_ASSUME_NONNULL_BEGIN

@class CADisplayLink;
// Named only, which is enough for a pointer property; code that sends a layer messages needs
// QuartzCore's own declaration.
@class CALayer;
@class NSMenu;

// ---------------------------------------------------------------------------
// Responders, the application and its delegate

@interface NSResponder : NSObject
@end

// The backend converts the seam's policy, which carries the same numbers.
typedef enum NSApplicationActivationPolicy : NSInteger {} NSApplicationActivationPolicy;

// Declared ahead because the application's delegate property and the protocol's methods refer to
// each other.
@protocol NSApplicationDelegate;

// NSApplication.h: what ends a modal session, such as an alert's.
typedef NSInteger NSModalResponse;

@interface NSApplication : NSResponder
@property(class, readonly, strong) __kindof NSApplication* sharedApplication;
// Weak, so the application does not keep its delegate alive; something else must own it for as
// long as it should get calls.
@property(nullable, weak) id<NSApplicationDelegate> delegate;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
- (void)run;
@property(getter=isActive, readonly) BOOL active;
- (void)activate API_AVAILABLE(macos(14.0));
- (void)terminate:(nullable id)sender;
@end

extern "C" __kindof NSApplication* _Null_unspecified NSApp;

// This and the resign notice come as a pair; following the active state takes both.
extern "C" NSNotificationName NSApplicationDidBecomeActiveNotification;
extern "C" NSNotificationName NSApplicationDidResignActiveNotification;

@protocol NSApplicationDelegate <NSObject>
@optional
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag;
- (void)applicationWillTerminate:(NSNotification*)notification;
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender;
@end

extern "C" NSNotificationName NSApplicationDidChangeScreenParametersNotification;

// ---------------------------------------------------------------------------
// Events

@interface NSEvent : NSObject <NSCopying>
@property(class, readonly) NSPoint mouseLocation;
@end

// ---------------------------------------------------------------------------
// Running applications and the workspace

@interface NSRunningApplication : NSObject
+ (NSArray<NSRunningApplication*>*)runningApplicationsWithBundleIdentifier:(NSString*)bundleIdentifier;
// Can be -1 when the application has no process id, so check it before using it to address a
// process.
@property(readonly) pid_t processIdentifier;
// Nil for a program without an identifier in its Info.plist.
@property(nullable, readonly, copy) NSString* bundleIdentifier;
@end

@interface NSWorkspace : NSObject
@property(class, readonly, strong) NSWorkspace* sharedWorkspace;
- (BOOL)openURL:(NSURL*)url;
// Can be watched with key-value observing. The list is refreshed as the main run loop turns, so
// code that blocks the main thread keeps seeing the old one.
@property(readonly, copy) NSArray<NSRunningApplication*>* runningApplications API_AVAILABLE(macos(10.6));
@end

// ---------------------------------------------------------------------------
// Screens

@interface NSScreen : NSObject
@property(class, readonly, copy) NSArray<NSScreen*>* screens;
// The screen of the window with keyboard focus, which need not be the one with the menu bar; that
// one is first in screens.
@property(class, readonly, nullable, strong) NSScreen* mainScreen;
// AppKit measures from the primary screen's bottom left with y upwards, CoreGraphics window bounds
// from its top left with y downwards. On a primary screen 1080 high, a frame at y 0 with height
// 100 has CoreGraphics y 1080 - 0 - 100 = 980.
@property(readonly) NSRect frame;
// The frame without the menu bar and the Dock. It changes when the Dock moves or hides, so read it
// when needed instead of keeping it.
@property(readonly) NSRect visibleFrame;
@end

@interface NSScreen (NSDisplayLink)
- (CADisplayLink*)displayLinkWithTarget:(id)target selector:(SEL)selector API_AVAILABLE(macos(14.0));
@end

// ---------------------------------------------------------------------------
// Colours, fonts, appearances, images

@interface NSColor : NSObject <NSCopying>
@property(class, strong, readonly) NSColor* labelColor;
@property(class, strong, readonly) NSColor* secondaryLabelColor;
@property(class, strong, readonly) NSColor* systemOrangeColor;
@property(class, strong, readonly) NSColor* systemGreenColor;
@property(class, strong, readonly) NSColor* controlAccentColor API_AVAILABLE(macos(10.14));
@property(class, strong, readonly) NSColor* controlBackgroundColor;
@property(class, strong, readonly) NSColor* separatorColor API_AVAILABLE(macos(10.14));
- (NSColor*)colorWithAlphaComponent:(CGFloat)alpha;
// The colour's own CGColor, which lives as long as the colour does.
@property(readonly) CGColorRef CGColor NS_RETURNS_INNER_POINTER API_AVAILABLE(macos(10.8));
@end

typedef NSString* NSFontTextStyle;
extern "C" NSFontTextStyle const NSFontTextStyleBody API_AVAILABLE(macos(11.0));
extern "C" NSFontTextStyle const NSFontTextStyleCaption1 API_AVAILABLE(macos(11.0));
extern "C" NSFontTextStyle const NSFontTextStyleTitle2 API_AVAILABLE(macos(11.0));
typedef NSString* NSFontTextStyleOptionKey;

typedef uint32_t NSFontDescriptorSymbolicTraits;
// Traits are single bits and combine with a bitwise or; bold is 1 shifted by 1, which is 2.
enum : uint32_t {
    NSFontDescriptorTraitBold = 1u << 1,
};

@interface NSFontDescriptor : NSObject <NSCopying>
- (NSFontDescriptor*)fontDescriptorWithSymbolicTraits:(NSFontDescriptorSymbolicTraits)symbolicTraits;
@end

@interface NSFont : NSObject <NSCopying>
+ (NSFont*)preferredFontForTextStyle:(NSFontTextStyle)style
                             options:(NSDictionary<NSFontTextStyleOptionKey, id>*)options API_AVAILABLE(macos(11.0));
+ (nullable NSFont*)fontWithDescriptor:(NSFontDescriptor*)fontDescriptor size:(CGFloat)fontSize;
// The starting point for a bold variant: take this descriptor, ask it for one with the bold trait,
// and build a font from that. Size 0 there keeps the descriptor's own size, and the result may be
// nil.
@property(readonly, strong) NSFontDescriptor* fontDescriptor;
@end

@interface NSAppearance : NSObject
- (void)performAsCurrentDrawingAppearance:(__attribute__((noescape))void (^)(void))block API_AVAILABLE(macos(11.0));
@end

typedef NSString* NSImageName;
extern "C" NSImageName const NSImageNameApplicationIcon;

// The fixed underlying type lets the enum hold framework values that have no name here.
typedef enum NSImageSymbolScale : NSInteger {
    NSImageSymbolScaleMedium = 2,
} NSImageSymbolScale API_AVAILABLE(macos(11.0));

// Ties a symbol's size and weight to a text style, so that it matches a label set in the same
// style.
API_AVAILABLE(macos(11.0))
@interface NSImageSymbolConfiguration : NSObject <NSCopying>
+ (instancetype)configurationWithTextStyle:(NSFontTextStyle)style scale:(NSImageSymbolScale)scale;
@end

@interface NSImage : NSObject <NSCopying>
+ (nullable NSImage*)imageNamed:(NSImageName)name;
+ (nullable NSImage*)imageWithSystemSymbolName:(NSString*)name
                      accessibilityDescription:(nullable NSString*)description API_AVAILABLE(macos(11.0));
@end

// ---------------------------------------------------------------------------
// Auto layout

typedef float NSLayoutPriority;
// A required constraint must hold, and a conflict between two of them makes AppKit break one and
// log it. Anything below 1000 may give way to a higher priority.
static const NSLayoutPriority NSLayoutPriorityRequired = 1000;
// The usual resistance to being squeezed is 750 and the usual resistance to being stretched is
// 250, so by default a control grows before its content is clipped.
static const NSLayoutPriority NSLayoutPriorityDefaultHigh = 750;
static const NSLayoutPriority NSLayoutPriorityDefaultLow = 250;

typedef enum NSLayoutConstraintOrientation : NSInteger {
    NSLayoutConstraintOrientationHorizontal = 0,
    NSLayoutConstraintOrientationVertical = 1,
} NSLayoutConstraintOrientation;

// The numbers go to the framework as they are, so they must keep its values, gaps included.
// Leading follows the reading direction and is the right edge in right-to-left languages.
typedef enum NSLayoutAttribute : NSInteger {
    NSLayoutAttributeTop = 3,
    NSLayoutAttributeLeading = 5,
    NSLayoutAttributeCenterX = 9,
    NSLayoutAttributeCenterY = 10,
} NSLayoutAttribute;

// Same numbers as the constraint orientation above but a type of its own: this one sets the
// direction a stack runs in, the other the axis a priority applies to.
typedef enum NSUserInterfaceLayoutOrientation : NSInteger {
    NSUserInterfaceLayoutOrientationHorizontal = 0,
    NSUserInterfaceLayoutOrientationVertical = 1,
} NSUserInterfaceLayoutOrientation;

@interface NSLayoutConstraint : NSObject
+ (void)activateConstraints:(NSArray<NSLayoutConstraint*>*)constraints;
// Constraints made from anchors start inactive and have no effect until activated. Both views must
// share an ancestor by then, or activation raises an exception.
@property(getter=isActive) BOOL active;
@end

// A constraint made and dropped does nothing: the SDK asks for the result to
// be used.
API_AVAILABLE(macos(10.11))
@interface NSLayoutAnchor<AnchorType> : NSObject <NSCopying>
- (NSLayoutConstraint*)constraintEqualToAnchor:(NSLayoutAnchor<AnchorType>*)anchor __attribute__((warn_unused_result));
- (NSLayoutConstraint*)constraintEqualToAnchor:(NSLayoutAnchor<AnchorType>*)anchor
                                      constant:(CGFloat)c __attribute__((warn_unused_result));
@end

@class NSLayoutXAxisAnchor, NSLayoutYAxisAnchor, NSLayoutDimension;

// Each anchor class passes itself as the type argument, so the compiler can warn when a horizontal
// anchor is tied to a vertical one.
@interface NSLayoutXAxisAnchor : NSLayoutAnchor <NSLayoutXAxisAnchor*>
@end

@interface NSLayoutYAxisAnchor : NSLayoutAnchor <NSLayoutYAxisAnchor*>
@end

@interface NSLayoutDimension : NSLayoutAnchor <NSLayoutDimension*>
- (NSLayoutConstraint*)constraintEqualToConstant:(CGFloat)c __attribute__((warn_unused_result));
@end

// ---------------------------------------------------------------------------
// Views

@protocol NSAccessibility <NSObject>
@property(nullable, copy) NSString* accessibilityLabel;
@end

@interface NSView : NSResponder <NSAccessibility>
- (instancetype)initWithFrame:(NSRect)frameRect;
// The frame is in the superview's coordinates and the bounds in the view's own.
@property NSRect frame;
@property NSRect bounds;
- (void)setFrameSize:(NSSize)newSize;
@property(copy) NSArray<__kindof NSView*>* subviews;
- (void)addSubview:(NSView*)view;
- (void)removeFromSuperview;
@property BOOL wantsLayer;
@property(nullable, strong) CALayer* layer;
// When this answers YES, a layer-backed view is refreshed through updateLayer instead of
// drawRect:. That makes updateLayer the place to set layer colours again after needsDisplay or an
// appearance change.
@property(readonly) BOOL wantsUpdateLayer;
- (void)updateLayer;
- (void)layout;
// The appearance the view really has, inherited ones included. Outside AppKit's drawing calls, run
// colour lookups inside its performAsCurrentDrawingAppearance: to get the matching variant.
@property(readonly, strong) NSAppearance* effectiveAppearance;
// YES by default for views made in code. It must be NO for a view placed by constraints, or the
// ones generated from its frame conflict with them.
@property BOOL translatesAutoresizingMaskIntoConstraints;
// The smallest size that satisfies the view's constraints, worked out without resizing the view.
@property(readonly) NSSize fittingSize;
- (void)invalidateIntrinsicContentSize;
- (void)setContentHuggingPriority:(NSLayoutPriority)priority forOrientation:(NSLayoutConstraintOrientation)orientation;
- (void)setContentCompressionResistancePriority:(NSLayoutPriority)priority
                                 forOrientation:(NSLayoutConstraintOrientation)orientation;
@property(readonly, strong) NSLayoutXAxisAnchor* leadingAnchor;
@property(readonly, strong) NSLayoutXAxisAnchor* trailingAnchor;
@property(readonly, strong) NSLayoutYAxisAnchor* topAnchor;
@property(readonly, strong) NSLayoutYAxisAnchor* bottomAnchor;
@property(readonly, strong) NSLayoutDimension* widthAnchor;
@property(readonly, strong) NSLayoutDimension* heightAnchor;
@end

typedef enum NSStackViewDistribution : NSInteger {
    NSStackViewDistributionFill = 0,
} NSStackViewDistribution;

// Only arranged subviews are laid out in the row or column; a view added with addSubview: alone is
// not. Removing an arranged view from its superview also takes it out of the arrangement.
@interface NSStackView : NSView
+ (instancetype)stackViewWithViews:(NSArray<NSView*>*)views;
@property NSUserInterfaceLayoutOrientation orientation;
// Applies across the direction of the stack: a horizontal stack takes Top or CenterY, a vertical
// one Leading or CenterX.
@property NSLayoutAttribute alignment;
@property NSEdgeInsets edgeInsets;
@property NSStackViewDistribution distribution;
@property CGFloat spacing;
- (void)addArrangedSubview:(NSView*)view;
- (void)setHuggingPriority:(NSLayoutPriority)priority forOrientation:(NSLayoutConstraintOrientation)orientation;
@end

typedef enum NSBoxType : NSUInteger {
    NSBoxSeparator = 2,
} NSBoxType;

@interface NSBox : NSView
@property NSBoxType boxType;
@end

// ---------------------------------------------------------------------------
// Controls

typedef NSInteger NSControlStateValue;
// Switches and menu items share these states. The type is an integer, not a BOOL, because AppKit
// also has a mixed state of -1.
static const NSControlStateValue NSControlStateValueOff = 0;
static const NSControlStateValue NSControlStateValueOn = 1;

@interface NSControl : NSView
@property(nullable, weak) id target;
@property(nullable) SEL action;
@property(nullable, copy) NSFont* font;
@end

@interface NSButton : NSControl
+ (instancetype)buttonWithTitle:(NSString*)title target:(nullable id)target action:(nullable SEL)action;
@property(nullable, strong) NSImage* image;
@end

API_AVAILABLE(macos(10.15))
@interface NSSwitch : NSControl
@property NSControlStateValue state;
@end

@interface NSTextField : NSControl
+ (instancetype)labelWithString:(NSString*)stringValue;
+ (instancetype)wrappingLabelWithString:(NSString*)stringValue;
@property(nullable, copy) NSColor* textColor;
// The width at which a wrapping label breaks its lines to work out its height. If the real width
// differs, the height is wrong, so update it when the layout changes.
@property CGFloat preferredMaxLayoutWidth;
@end

typedef enum NSImageScaling : NSUInteger {
    NSImageScaleProportionallyUpOrDown = 3,
} NSImageScaling;

@interface NSImageView : NSControl
+ (instancetype)imageViewWithImage:(NSImage*)image;
@property NSImageScaling imageScaling;
// Colours template images only. System symbols are templates, while an ordinary full-colour image
// ignores it.
@property(nullable, copy) NSColor* contentTintColor API_AVAILABLE(macos(10.14));
@property(nullable, copy) NSImageSymbolConfiguration* symbolConfiguration API_AVAILABLE(macos(11.0));
@end

// ---------------------------------------------------------------------------
// Status bar and menus

@interface NSMenuItem : NSObject <NSCopying>
+ (NSMenuItem*)separatorItem;
- (instancetype)initWithTitle:(NSString*)string action:(nullable SEL)selector keyEquivalent:(NSString*)charCode;
// Weak as well: once the target is gone, the item's action goes to the responder chain.
@property(nullable, weak) id target;
@property(nullable) SEL action;
@property NSControlStateValue state;
// Held strongly, so it can carry the data an action needs without another owner.
@property(nullable, strong) id representedObject;
@end

@interface NSMenu : NSObject <NSCopying>
- (void)addItem:(NSMenuItem*)newItem;
@end

@protocol NSMenuItemValidation <NSObject>  // macOS 10.14
- (BOOL)validateMenuItem:(NSMenuItem*)menuItem;
@end

@interface NSStatusBarButton : NSButton
@property BOOL appearsDisabled;
@end

@interface NSStatusItem : NSObject
@property(nullable, readonly, strong) NSStatusBarButton* button;
// While a menu is set, a click opens it and the button's own action is not sent. The status bar
// does not keep the item itself alive, so its creator must hold it.
@property(nullable, strong) NSMenu* menu;
@property(getter=isVisible) BOOL visible;
@end

@interface NSStatusBar : NSObject
@property(class, readonly, strong) NSStatusBar* systemStatusBar;
- (NSStatusItem*)statusItemWithLength:(CGFloat)length;
- (void)removeStatusItem:(NSStatusItem*)item;
@end

// ---------------------------------------------------------------------------
// Windows and view controllers

typedef NSString* NSNibName;

// To build the view in code, a subclass passes a nil nib name and assigns view in loadView,
// without calling super.
@interface NSViewController : NSResponder
- (instancetype)initWithNibName:(nullable NSNibName)nibNameOrNil bundle:(nullable NSBundle*)nibBundleOrNil;
@property(strong) NSView* view;
- (void)loadView;
// Tells whether the view exists without creating it; the first read of view itself calls loadView.
@property(readonly, getter=isViewLoaded) BOOL viewLoaded;
@end

typedef NSUInteger NSWindowStyleMask;

@interface NSWindow : NSResponder
+ (instancetype)windowWithContentViewController:(NSViewController*)contentViewController;
@property(copy) NSString* title;
@property NSWindowStyleMask styleMask;
// YES by default for a window made in code. Under automatic reference counting it must be NO, or
// closing releases the window once more than its owner expects.
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
- (void)center;
- (void)makeKeyAndOrderFront:(nullable id)sender;
- (void)orderFrontRegardless;
// Stays YES while the window is on screen, even when other windows cover it completely.
@property(readonly, getter=isVisible) BOOL visible;
@end

// ---------------------------------------------------------------------------
// Alerts

// The first button added answers this; each further one the next number.
static const NSModalResponse NSAlertFirstButtonReturn = 1000;

@interface NSAlert : NSObject
@property(copy) NSString* messageText;
@property(copy) NSString* informativeText;
- (NSButton*)addButtonWithTitle:(NSString*)title;
- (void)beginSheetModalForWindow:(NSWindow*)sheetWindow
               completionHandler:(void (^_Nullable)(NSModalResponse returnCode))handler API_AVAILABLE(macos(10.9));
@end

NS_ASSUME_NONNULL_END
