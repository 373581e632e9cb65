#include "platform/macos/macos_platform.hpp"

namespace floatmere::macos {

Platform MacPlatform::platform() {
    return Platform{clock_,       workspace_,   accessibility_, windowServer_,     screens_,    events_,
                    preferences_, environment_, loginItem_,     safariExtensions_, application_};
}

}  // namespace floatmere::macos
