#pragma once
// Preferences domains (NSUserDefaults): the application's standard domain and
// application-group suites, with values bridged to and from PlistValue.
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacPreferences final : public Preferences {
public:
    MacPreferences();
    ~MacPreferences() override;

    PreferencesDomain& standard() override;
    std::shared_ptr<PreferencesDomain> suite(const std::string& name) override;

    // The suite of an application group; none when it cannot be opened. Also
    // what the extension host uses, which has no standard domain of interest.
    static std::shared_ptr<PreferencesDomain> suiteNamed(const std::string& name);

private:
    std::unique_ptr<PreferencesDomain> standard_;
};

}  // namespace floatmere::macos
