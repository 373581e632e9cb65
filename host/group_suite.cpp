#include "host/group_suite.hpp"

#include <sys/stat.h>

#include "host/file_preferences_domain.hpp"
#include "host/safari_web_extension_handler.hpp"
#include "lib/plist_file.hpp"

namespace floatmere::stdio::GroupSuite {

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The group's property-list file under the home folder. Only the group
// container's folders are ever created: a home folder that does not exist is
// a failure, not something to make.
class FileRequestSuite final : public NativeHost::RequestSuite {
public:
    explicit FileRequestSuite(const std::optional<std::string>& home) {
        if (!home)
            unavailable_ = "the user's home folder is unknown";
        else if (!isFolder(home->empty() ? "/" : *home))
            unavailable_ = "the home folder " + *home + " does not exist";
        else
            file_.emplace(plistfile::groupPreferencesPath(*home, SafariWebExtensionHandler::kSuiteName));
    }

    PreferencesDomain* domain() override { return file_ && file_->readable() ? &*file_ : nullptr; }
    std::string failure() const override { return file_ ? file_->failure() : unavailable_; }

private:
    std::optional<FilePreferencesDomain> file_;
    std::string unavailable_;
};

}  // namespace

NativeHost::SuiteOpener opener(const std::optional<std::string>& home) {
    return [home] { return std::make_unique<FileRequestSuite>(home); };
}

}  // namespace floatmere::stdio::GroupSuite
