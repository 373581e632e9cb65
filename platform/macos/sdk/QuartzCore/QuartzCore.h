// Core Animation: the layer properties behind a rounded card background, and
// the display link that paces a drag's writes.
#pragma once

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

typedef NSString* CALayerCornerCurve;
extern "C" CALayerCornerCurve const kCACornerCurveCircular API_AVAILABLE(macos(10.15), ios(13.0), watchos(6.0), tvos(13.0));
extern "C" CALayerCornerCurve const kCACornerCurveContinuous API_AVAILABLE(macos(10.15), ios(13.0), watchos(6.0), tvos(13.0));

@interface CALayer : NSObject
+ (instancetype)layer;
@property CGRect frame;
@property CGFloat cornerRadius;
@property(copy) CALayerCornerCurve cornerCurve API_AVAILABLE(macos(10.15), ios(13.0), watchos(6.0), tvos(13.0));
@property(nullable) CGColorRef backgroundColor;
@property(nullable) CGColorRef borderColor;
@property CGFloat borderWidth;
@property(nullable, readonly) CALayer* superlayer;
- (void)addSublayer:(CALayer*)layer;
@end

API_AVAILABLE(ios(3.1), watchos(2.0), tvos(9.0), macos(14.0))
@interface CADisplayLink : NSObject
- (void)addToRunLoop:(NSRunLoop*)runloop forMode:(NSRunLoopMode)mode;
- (void)invalidate;
@end

NS_ASSUME_NONNULL_END
