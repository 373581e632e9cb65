#include "host/suite_request.hpp"

#include <filesystem>
#include <system_error>

namespace floatmere {

SuiteRequest::SuiteRequest(const Store& store, const Opener& open) {
    failure_ = makeFolder(store.folder);
    if (!failure_.empty()) return;
    auto suite = open();
    if (!suite || !suite->domain) {
        failure_ = "the preferences suite " + store.suiteName + " cannot be opened";
        return;
    }
    suite_ = std::make_unique<LockedSuite>(store.lockPath, std::move(suite->domain), std::move(suite->synchronize));
    failure_ = suite_->failure();
}

std::string SuiteRequest::makeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    return ec ? "cannot create the folder " + folder + ": " + ec.message() : std::string();
}

}  // namespace floatmere
