// The native host of the Safari web extension: the extension runtime creates
// this class (the bundle's principal class) and hands it each native message.
#import <Foundation/Foundation.h>
#import <SafariServices/SafariServices.h>

#include "platform/macos/macos_bridge.hpp"
#include "host/safari_web_extension_handler.hpp"
#include "platform/macos/macos_preferences.hpp"

// The preferences domain shared with the application.
static const char* const kApplicationGroup = floatmere::SafariWebExtensionHandler::kSuiteName;

@interface SafariWebExtensionHandler : NSObject <NSExtensionRequestHandling>
@end

@implementation SafariWebExtensionHandler

- (void)beginRequestWithExtensionContext:(NSExtensionContext*)context {
    std::optional<floatmere::PlistValue> message;
    id item = context.inputItems.firstObject;
    if ([item isKindOfClass:[NSExtensionItem class]])
        message = floatmere::macos::toPlistValue(((NSExtensionItem*)item).userInfo[SFExtensionMessageKey]);

    floatmere::PlistDictionary reply;
    {
        // Each request reads, merges and writes the whole stored dictionary,
        // and requests overlap: on several of the runtime's threads, and in
        // the browsers' host, a process of its own. They all take turns on
        // the group's lock file (a lock per open file, so threads of one
        // process take turns too) lest one write drop another's change.
        auto request = floatmere::macos::MacPreferences::groupSuiteRequest(kApplicationGroup);
        reply =
            floatmere::SafariWebExtensionHandler::handleRequest(message, request.domain(), nullptr, request.locked());
    }

    NSExtensionItem* response = [[NSExtensionItem alloc] init];
    response.userInfo =
        @{SFExtensionMessageKey : floatmere::macos::toFoundationObject(floatmere::PlistValue(std::move(reply)))};
    [context completeRequestReturningItems:@[ response ] completionHandler:nil];
}

@end
