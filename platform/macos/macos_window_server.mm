#include "platform/macos/macos_window_server.hpp"

#import <CoreGraphics/CoreGraphics.h>
#import <Foundation/Foundation.h>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

std::optional<PlistValue> MacWindowServer::copyOnScreenWindowInfo() {
    // Every entry of a window's description (owner pid, bounds dictionary,
    // layer, name…) is a property-list object, so the list crosses as one.
    id list = CFBridgingRelease(CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID));
    return toPlistValue(list);
}

}  // namespace floatmere::macos
