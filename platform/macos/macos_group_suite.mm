// The browsers' native-messaging host on a Mac keeps the extension's settings
// where the Safari handler does, under the same lock: in the application
// group's suite of the preferences system. A property-list file of its own
// would bypass the preferences daemon's cache, and changes would be lost or
// read stale.
#include "host/group_suite.hpp"

#include "host/safari_web_extension_handler.hpp"
#include "platform/macos/macos_preferences.hpp"

namespace floatmere::stdio::GroupSuite {

namespace {

// A change the suite did not keep shows when the handler reads it back; what
// is left to tell is a container, suite or lock that could not be opened.
class GroupRequestSuite final : public NativeHost::RequestSuite {
public:
    GroupRequestSuite() : request_(macos::MacPreferences::groupSuiteRequest(SafariWebExtensionHandler::kSuiteName)) {}

    PreferencesDomain* domain() override { return request_.domain(); }
    bool locked() const override { return request_.locked(); }
    std::string failure() const override { return request_.failure(); }

private:
    SuiteRequest request_;
};

}  // namespace

NativeHost::SuiteOpener opener(const std::optional<std::string>&) {
    // The group's container comes from the system, not from the home folder.
    return [] { return std::make_unique<GroupRequestSuite>(); };
}

}  // namespace floatmere::stdio::GroupSuite
