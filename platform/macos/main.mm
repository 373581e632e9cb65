// Floatmere's process entry on macOS: the real desktop's services, handed to
// the application.
#import <Foundation/Foundation.h>

#include "app/shell/entry_point.hpp"
#include "platform/macos/macos_platform.hpp"

int main() {
    @autoreleasepool {
        floatmere::macos::MacPlatform mac;
        return floatmere::runFloatmere(mac.platform());
    }
}
