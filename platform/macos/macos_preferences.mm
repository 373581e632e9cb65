#include "platform/macos/macos_preferences.hpp"

#import <Foundation/Foundation.h>

#include "host/locked_suite.hpp"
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

std::unique_ptr<PreferencesDomain> MacPreferences::lockedGroupSuite(const std::string& group) {
    @autoreleasepool {
        NSUserDefaults* defaults = [[NSUserDefaults alloc] initWithSuiteName:toNSString(group)];
        NSURL* container =
            [NSFileManager.defaultManager containerURLForSecurityApplicationGroupIdentifier:toNSString(group)];
        NSURL* lockFile = [container URLByAppendingPathComponent:@"extensionSettings.lock"];
        if (!defaults || !lockFile) return nullptr;
        // Synchronising makes the preferences daemon's copy and this
        // process's cache agree, both ways.
        return std::make_unique<LockedSuite>(toStdString(lockFile.path),
                                             std::make_shared<MacPreferencesDomain>(defaults),
                                             [defaults] { [defaults synchronize]; });
    }
}

}  // namespace floatmere::macos
