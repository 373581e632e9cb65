#include "platform/macos/macos_preferences.hpp"

#import <Foundation/Foundation.h>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

namespace {

class MacPreferencesDomain final : public PreferencesDomain {
public:
    explicit MacPreferencesDomain(NSUserDefaults* defaults) : defaults_(defaults) {}

    std::optional<PlistValue> object(const std::string& key) const override {
        return toPlistValue([defaults_ objectForKey:toNSString(key)]);
    }
    void setObject(const std::string& key, const PlistValue& value) override {
        [defaults_ setObject:toFoundationObject(value) forKey:toNSString(key)];
    }
    void removeObject(const std::string& key) override { [defaults_ removeObjectForKey:toNSString(key)]; }

private:
    NSUserDefaults* defaults_;
};

}  // namespace

MacPreferences::MacPreferences()
    : standard_(std::make_unique<MacPreferencesDomain>(NSUserDefaults.standardUserDefaults)) {}

MacPreferences::~MacPreferences() = default;

PreferencesDomain& MacPreferences::standard() { return *standard_; }

std::shared_ptr<PreferencesDomain> MacPreferences::suite(const std::string& name) { return suiteNamed(name); }

std::shared_ptr<PreferencesDomain> MacPreferences::suiteNamed(const std::string& name) {
    NSUserDefaults* defaults = [[NSUserDefaults alloc] initWithSuiteName:toNSString(name)];
    if (!defaults) return nullptr;
    return std::make_shared<MacPreferencesDomain>(defaults);
}

}  // namespace floatmere::macos
