#pragma once
// Objective-C++ only. Draws a view description (ViewNode) with AppKit: stacks
// become NSStackViews, texts wrapping NSTextField labels, symbols system
// symbol images, toggles NSSwitches, and backgrounds rounded layer-backed
// cards. The layout comes from the description alone.
#import <AppKit/AppKit.h>

#include <memory>

#include "app/core/platform.hpp"

// A view controller whose view shows a hosted view's description, drawn again
// whenever the hosted view says it is out of date.
@interface FloatmereHostingController : NSViewController
- (instancetype)initWithContent:(std::shared_ptr<floatmere::HostedView>)content;
@end
