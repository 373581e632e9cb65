#include "platform/macos/macos_window_server.hpp"

#import <CoreGraphics/CoreGraphics.h>
#import <Foundation/Foundation.h>

#include "platform/macos/cg_window_list.hpp"
#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

std::optional<std::vector<WindowInfo>> MacWindowServer::onScreenWindows() {
    // Every entry of a window's description is a property-list object, so
    // the list is bridged whole and read in one place.
    id list = CFBridgingRelease(CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID));
    const auto descriptions = toPlistValue(list);
    return descriptions ? CGWindowList::windows(*descriptions) : std::nullopt;
}

}  // namespace floatmere::macos
