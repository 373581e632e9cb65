#pragma once
// Preferences domains (NSUserDefaults): the application's standard domain and
// application-group suites, with values bridged to and from PlistValue.
#include "app/core/platform.hpp"
#include "host/suite_request.hpp"

namespace floatmere::macos {

class MacPreferences final : public Preferences {
public:
    MacPreferences();
    ~MacPreferences() override;

    PreferencesDomain& standard() override;

    // The suite of an application group; none when it cannot be opened.
    static std::shared_ptr<PreferencesDomain> suiteNamed(const std::string& name);

    // The suite of an application group held for one read, merge and write
    // by every extension host (the Safari handler and the browsers' host):
    // the container's Library/Preferences folder made when missing, then an
    // exclusive lock on a lock file in the group's container, which the
    // sandboxed extension and the helper can both reach, with the suite
    // synchronised once the lock is held and after each write.
    static SuiteRequest groupSuiteRequest(const std::string& group);

    // This process's own preferences (its standard domain, kept by its bundle
    // identifier) held the same way, with the lock in the user's Application
    // Support folder: the store of a browsers' host that may not use the
    // group's container.
    static SuiteRequest ownSuiteRequest();

private:
    std::unique_ptr<PreferencesDomain> standard_;
};

}  // namespace floatmere::macos
