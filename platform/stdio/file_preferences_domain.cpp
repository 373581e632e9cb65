#include "platform/stdio/file_preferences_domain.hpp"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/common/plist_file.hpp"

namespace floatmere::stdio {

namespace {

// The lock file sits beside the domain's file, whose folders are made first.
std::string lockPathFor(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return path + ".lock";
}

}  // namespace

FilePreferencesDomain::FilePreferencesDomain(std::string path)
    : path_(std::move(path)), lock_(lockPathFor(path_)) {
    auto read = plistfile::read(path_);
    if (read.status == plistfile::ReadStatus::missing) return;
    if (auto* dict = read.value.dictionaryValue(); dict && read.status == plistfile::ReadStatus::ok)
        contents_ = std::move(*dict);
    else
        unreadable_ = true;
}

std::optional<PlistValue> FilePreferencesDomain::object(const std::string& key) const {
    auto it = contents_.find(key);
    if (it == contents_.end()) return std::nullopt;
    return it->second;
}

void FilePreferencesDomain::setObject(const std::string& key, const PlistValue& value) {
    contents_[key] = value;
    store();
}

void FilePreferencesDomain::removeObject(const std::string& key) {
    contents_.erase(key);
    store();
}

void FilePreferencesDomain::store() {
    if (!lock_.held()) return;
    // An unreadable file may still be someone's data: never write over the
    // only copy of it.
    if (unreadable_ && !keepUnreadableFileAside()) return;
    unreadable_ = false;
    plistfile::writeAtomically(path_, contents_, plistfile::Durability::synced);
}

bool FilePreferencesDomain::keepUnreadableFileAside() {
    for (int n = 1; n < 100000; ++n) {
        const std::string kept = path_ + ".corrupt-" + std::to_string(n);
        // A hard link never replaces an existing name, and the file stays in
        // place until the atomic write replaces it.
        if (::link(path_.c_str(), kept.c_str()) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return true;  // gone meanwhile: nothing left to keep
        // A file system without hard links: copy, which also refuses to
        // replace an existing name.
        std::error_code ec;
        if (std::filesystem::copy_file(path_, kept, ec)) return true;
        if (ec != std::errc::file_exists) return false;
    }
    return false;
}

}  // namespace floatmere::stdio
