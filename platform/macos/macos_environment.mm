#include "platform/macos/macos_environment.hpp"

#import <Foundation/Foundation.h>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

std::string MacEnvironment::homeDirectory() const {
    // The application is not sandboxed, so this is the real home folder.
    std::string path = toStdString(NSFileManager.defaultManager.homeDirectoryForCurrentUser.path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace floatmere::macos
