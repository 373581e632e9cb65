#include "host/group_suite.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "host/file_preferences_domain.hpp"
#include "host/safari_web_extension_handler.hpp"
#include "host/suite_request.hpp"
#include "lib/plist_file.hpp"

namespace floatmere::stdio::GroupSuite {

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The group's property-list file under the home folder. Only the group
// container's folders are ever created, before anything else, as on a Mac: a
// home folder that does not exist is a failure, not something to make.
class FileRequestSuite final : public NativeHost::RequestSuite {
public:
    explicit FileRequestSuite(const std::optional<std::string>& home) {
        if (!home) {
            unavailable_ = "the user's home folder is unknown";
        } else if (!isFolder(home->empty() ? "/" : *home)) {
            unavailable_ = "the home folder " + *home + " does not exist";
        } else {
            const auto path = plistfile::groupPreferencesPath(*home, SafariWebExtensionHandler::kSuiteName);
            unavailable_ = SuiteRequest::makeFolder(std::filesystem::path(path).parent_path().string());
            if (unavailable_.empty()) file_.emplace(path);
        }
    }

    PreferencesDomain* domain() override { return file_ && file_->readable() ? &*file_ : nullptr; }
    bool locked() const override { return file_ && file_->writable(); }
    std::string failure() const override {
        if (!file_) return unavailable_;
        return file_->failure().empty() ? file_->lockFailure() : file_->failure();
    }

private:
    std::optional<FilePreferencesDomain> file_;
    std::string unavailable_;
};

}  // namespace

NativeHost::SuiteOpener opener(const std::optional<std::string>& home) {
    return [home] { return std::make_unique<FileRequestSuite>(home); };
}

}  // namespace floatmere::stdio::GroupSuite
