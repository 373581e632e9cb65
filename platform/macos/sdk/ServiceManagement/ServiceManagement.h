// ServiceManagement: the application's own login item.
#pragma once

#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

typedef enum SMAppServiceStatus : NSInteger {
    SMAppServiceStatusNotRegistered = 0,
    SMAppServiceStatusEnabled = 1,
    SMAppServiceStatusRequiresApproval = 2,
    SMAppServiceStatusNotFound = 3,
} SMAppServiceStatus API_AVAILABLE(macos(13.0), macCatalyst(16.0)) API_UNAVAILABLE(ios, tvos, watchos);

API_AVAILABLE(macos(13.0), macCatalyst(16.0)) API_UNAVAILABLE(ios, tvos, watchos)
@interface SMAppService : NSObject
@property(class, readonly) SMAppService* mainAppService API_AVAILABLE(macos(13.0), macCatalyst(16.0));
@property(readonly) SMAppServiceStatus status API_AVAILABLE(macos(13.0), macCatalyst(16.0));
- (BOOL)registerAndReturnError:(NSError**)error API_AVAILABLE(macos(13.0), macCatalyst(16.0));
- (BOOL)unregisterAndReturnError:(NSError**)error API_AVAILABLE(macos(13.0), macCatalyst(16.0));
@end

NS_ASSUME_NONNULL_END
