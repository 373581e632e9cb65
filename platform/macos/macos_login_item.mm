#include "platform/macos/macos_login_item.hpp"

#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

LoginItemStatus MacLoginItem::status() {
    switch (SMAppService.mainAppService.status) {
        case SMAppServiceStatusNotRegistered: return LoginItemStatus::notRegistered;
        case SMAppServiceStatusEnabled: return LoginItemStatus::enabled;
        case SMAppServiceStatusRequiresApproval: return LoginItemStatus::requiresApproval;
        case SMAppServiceStatusNotFound: return LoginItemStatus::notFound;
    }
    return LoginItemStatus::notFound;
}

bool MacLoginItem::registerItem(std::string& error) {
    NSError* failure = nil;
    if ([SMAppService.mainAppService registerAndReturnError:&failure]) return true;
    error = toStdString(failure.localizedDescription);
    return false;
}

bool MacLoginItem::unregisterItem(std::string& error) {
    NSError* failure = nil;
    if ([SMAppService.mainAppService unregisterAndReturnError:&failure]) return true;
    error = toStdString(failure.localizedDescription);
    return false;
}

}  // namespace floatmere::macos
