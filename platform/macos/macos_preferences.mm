#include "platform/macos/macos_preferences.hpp"

#import <Foundation/Foundation.h>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

namespace {

class MacPreferencesDomain final : public PreferencesDomain {
public:
    explicit MacPreferencesDomain(NSUserDefaults* defaults) : defaults_(defaults) {}

    // Each call drains its own temporaries: the browsers' host runs no
    // event loop that would.
    std::optional<PlistValue> object(const std::string& key) const override {
        @autoreleasepool {
            return toPlistValue([defaults_ objectForKey:toNSString(key)]);
        }
    }
    void setObject(const std::string& key, const PlistValue& value) override {
        @autoreleasepool {
            [defaults_ setObject:toFoundationObject(value) forKey:toNSString(key)];
        }
    }
    void removeObject(const std::string& key) override {
        @autoreleasepool {
            [defaults_ removeObjectForKey:toNSString(key)];
        }
    }

private:
    NSUserDefaults* defaults_;
};

}  // namespace

MacPreferences::MacPreferences()
    : standard_(std::make_unique<MacPreferencesDomain>(NSUserDefaults.standardUserDefaults)) {}

MacPreferences::~MacPreferences() = default;

PreferencesDomain& MacPreferences::standard() { return *standard_; }

std::shared_ptr<PreferencesDomain> MacPreferences::suiteNamed(const std::string& name) {
    NSUserDefaults* defaults = [[NSUserDefaults alloc] initWithSuiteName:toNSString(name)];
    if (!defaults) return nullptr;
    return std::make_shared<MacPreferencesDomain>(defaults);
}

SuiteRequest MacPreferences::groupSuiteRequest(const std::string& group) {
    @autoreleasepool {
        // On macOS a URL of the expected form comes back even for a group the
        // process may not use, and the folder may not exist yet.
        NSString* container =
            [NSFileManager.defaultManager containerURLForSecurityApplicationGroupIdentifier:toNSString(group)].path;
        if (!container) return SuiteRequest("the application group " + group + " has no container");
        const std::string root = toStdString(container);
        return SuiteRequest({root + "/Library/Preferences", root + "/extensionSettings.lock", group},
                            [&group]() -> std::optional<SuiteRequest::Suite> {
                                NSUserDefaults* defaults = [[NSUserDefaults alloc] initWithSuiteName:toNSString(group)];
                                if (!defaults) return std::nullopt;
                                // Synchronising makes the preferences daemon's copy
                                // and this process's cache agree, both ways.
                                return SuiteRequest::Suite{std::make_shared<MacPreferencesDomain>(defaults),
                                                           [defaults] { [defaults synchronize]; }};
                            });
    }
}

SuiteRequest MacPreferences::ownSuiteRequest() {
    @autoreleasepool {
        NSString* support = [NSFileManager.defaultManager URLsForDirectory:NSApplicationSupportDirectory
                                                                 inDomains:NSUserDomainMask]
                                .firstObject.path;
        if (!support) return SuiteRequest("the user's Application Support folder is unknown");
        const std::string folder = toStdString(support) + "/Floatmere";
        return SuiteRequest({folder, folder + "/extensionSettings.lock", "of this host"},
                            []() -> std::optional<SuiteRequest::Suite> {
                                NSUserDefaults* defaults = NSUserDefaults.standardUserDefaults;
                                return SuiteRequest::Suite{std::make_shared<MacPreferencesDomain>(defaults),
                                                           [defaults] { [defaults synchronize]; }};
                            });
    }
}

}  // namespace floatmere::macos
