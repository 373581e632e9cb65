// SafariServices: the state of a Safari extension, its preferences in Safari,
// and the key under which native messages travel.
#pragma once

#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

extern "C" NSString* const SFExtensionMessageKey;  // macOS 11

@interface SFSafariExtensionState : NSObject
@property(readonly, getter=isEnabled) BOOL enabled;
@end

@interface SFSafariExtensionManager : NSObject
+ (void)getStateOfSafariExtensionWithIdentifier:(NSString*)identifier
                              completionHandler:(void (^)(SFSafariExtensionState* _Nullable state,
                                                          NSError* _Nullable error))completionHandler;
@end

@interface SFSafariApplication : NSObject
+ (void)showPreferencesForExtensionWithIdentifier:(NSString*)identifier
                                completionHandler:(void (^_Nullable)(NSError* _Nullable error))completionHandler
    NS_EXTENSION_UNAVAILABLE_MAC("Not available to extensions");
@end

NS_ASSUME_NONNULL_END
