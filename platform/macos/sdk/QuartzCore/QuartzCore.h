// Core Animation: the layer properties behind a rounded card background.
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

NS_ASSUME_NONNULL_END
