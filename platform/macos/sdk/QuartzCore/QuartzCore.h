// Core Animation: the layer properties behind a rounded card background.
#pragma once

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

typedef NSString* CALayerCornerCurve;  // macOS 10.15
extern "C" CALayerCornerCurve const kCACornerCurveCircular;
extern "C" CALayerCornerCurve const kCACornerCurveContinuous;

@interface CALayer : NSObject
+ (instancetype)layer;
@property CGRect frame;
@property CGFloat cornerRadius;
@property(copy) CALayerCornerCurve cornerCurve;
@property(nullable) CGColorRef backgroundColor;
@property(nullable) CGColorRef borderColor;
@property CGFloat borderWidth;
@property(nullable, readonly) CALayer* superlayer;
- (void)addSublayer:(CALayer*)layer;
@end

NS_ASSUME_NONNULL_END
