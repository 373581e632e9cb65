// The browsers' native-messaging host on a Mac keeps the extension's settings
// where the Safari handler does, under the same lock: in the application
// group's suite of the preferences system. A property-list file of its own
// would bypass the preferences daemon's cache, and changes would be lost or
// read stale.
//
// From macOS 15 on the system guards a group's container against code that
// is not the group's: the host (the main executable of a bundle of its own)
// belongs to it only when signed by the team that owns the group. Signed ad
// hoc or by another team, its touching the container would raise a prompt in
// the browser's name, or be refused; it then keeps the settings in its own
// preferences instead, apart from Safari's, and says so once.
#include "host/group_suite.hpp"

#import <Foundation/Foundation.h>
#import <Security/Security.h>
#include <unistd.h>

#include "host/safari_web_extension_handler.hpp"
#include "platform/macos/macos_bridge.hpp"
#include "platform/macos/macos_preferences.hpp"

namespace floatmere::stdio::GroupSuite {

namespace {

// A change the suite did not keep shows when the handler reads it back; what
// is left to tell is a container, suite or lock that could not be opened.
class LockedRequestSuite final : public NativeHost::RequestSuite {
public:
    explicit LockedRequestSuite(SuiteRequest request) : request_(std::move(request)) {}

    PreferencesDomain* domain() override { return request_.domain(); }
    bool locked() const override { return request_.locked(); }
    std::string failure() const override { return request_.failure(); }

private:
    SuiteRequest request_;
};

// The team of this process's code signature; none when it is signed ad hoc
// (no certificate, no team) or not at all.
std::optional<std::string> signingTeam() {
    @autoreleasepool {
        SecCodeRef self = nullptr;
        if (SecCodeCopySelf(kSecCSDefaultFlags, &self) != errSecSuccess || !self) return std::nullopt;
        CFDictionaryRef information = nullptr;
        const OSStatus status = SecCodeCopySigningInformation(self, kSecCSSigningInformation, &information);
        CFRelease(self);
        NSDictionary* signing = CFBridgingRelease(information);
        if (status != errSecSuccess) return std::nullopt;
        id team = signing[(__bridge NSString*)kSecCodeInfoTeamIdentifier];
        if (![team isKindOfClass:[NSString class]]) return std::nullopt;
        return macos::toStdString(team);
    }
}

}  // namespace

NativeHost::SuiteOpener opener(const std::optional<std::string>&) {
    // The group's container comes from the system, not from the home folder.
    const std::string group = SafariWebExtensionHandler::kSuiteName;
    const std::string owner = group.substr(0, group.find('.'));
    if (signingTeam() == owner) {
        return
            [group] { return std::make_unique<LockedRequestSuite>(macos::MacPreferences::groupSuiteRequest(group)); };
    }
    const std::string notice = "floatmere-extension: not signed by the team " + owner +
                               " that owns the application group " + group +
                               " (signed ad hoc or by another team), so the settings are kept in this host's own "
                               "preferences, apart from Safari's\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, notice.data(), notice.size());
    return [] { return std::make_unique<LockedRequestSuite>(macos::MacPreferences::ownSuiteRequest()); };
}

}  // namespace floatmere::stdio::GroupSuite
