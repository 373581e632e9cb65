#include "platform/macos/macos_safari_extensions.hpp"

#import <Foundation/Foundation.h>
#import <SafariServices/SafariServices.h>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

namespace {

std::optional<std::string> errorText(NSError* _Nullable error) {
    if (!error) return std::nullopt;
    return toStdString(error.localizedDescription);
}

}  // namespace

void MacSafariExtensions::getState(
    const std::string& identifier,
    std::function<void(std::optional<ExtensionState>, std::optional<std::string> error)> completion) {
    [SFSafariExtensionManager
        getStateOfSafariExtensionWithIdentifier:toNSString(identifier)
                              completionHandler:^(SFSafariExtensionState* _Nullable state, NSError* _Nullable error) {
                                std::optional<ExtensionState> result;
                                if (state) result = ExtensionState{static_cast<bool>(state.enabled)};
                                completion(result, errorText(error));
                              }];
}

void MacSafariExtensions::showPreferences(const std::string& identifier,
                                          std::function<void(std::optional<std::string> error)> completion) {
    [SFSafariApplication showPreferencesForExtensionWithIdentifier:toNSString(identifier)
                                                 completionHandler:^(NSError* _Nullable error) {
                                                   completion(errorText(error));
                                                 }];
}

}  // namespace floatmere::macos
