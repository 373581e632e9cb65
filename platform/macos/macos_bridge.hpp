#pragma once
// Objective-C++ only. Conversions between the seam's plain values and
// Foundation objects: UTF-8 strings and property-list values.
#import <Foundation/Foundation.h>

#include <optional>
#include <string>

#include "app/core/plist_value.hpp"

NS_ASSUME_NONNULL_BEGIN

namespace floatmere::macos {

// The text as an NSString; invalid UTF-8 gives the empty string rather than nil,
// so that no Foundation collection is ever handed a nil key or value.
NSString* toNSString(const std::string& text);
// The UTF-8 bytes of a string; nil gives the empty string.
std::string toStdString(NSString* _Nullable text);

// A property-list object (NSString, NSNumber, NSDate, NSData, NSArray,
// NSDictionary) as a value; none for anything else. Entries of other kinds
// inside collections, and dictionary entries whose key is not a string, are
// left out.
std::optional<PlistValue> toPlistValue(id _Nullable object);
// The value as an immutable Foundation property-list object.
id toFoundationObject(const PlistValue& value);

}  // namespace floatmere::macos

NS_ASSUME_NONNULL_END
