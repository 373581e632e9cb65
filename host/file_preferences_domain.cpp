#include "host/file_preferences_domain.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>

#include "lib/plist_file.hpp"

namespace floatmere::stdio {

namespace fs = std::filesystem;

namespace {

// The lock file sits beside the domain's file, whose folders are made first.
std::string lockPathFor(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return path + ".lock";
}

// The file behind the path: the path itself, or the file its symbolic link
// finally leads to; empty when the link leads nowhere.
std::string fileBehind(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code ec;
    auto target = fs::canonical(path, ec);
    return ec ? std::string() : target.string();
}

}  // namespace

FilePreferencesDomain::FilePreferencesDomain(std::string path) : path_(std::move(path)), lock_(lockPathFor(path_)) {
    file_ = fileBehind(path_);
    if (lock_.held() && !file_.empty()) removeStaleTemporaries();
    auto read = plistfile::read(file_.empty() ? path_ : file_);
    switch (read.status) {
        case plistfile::ReadStatus::missing: break;
        case plistfile::ReadStatus::failed:
            readable_ = false;
            failure_ = read.error;
            break;
        case plistfile::ReadStatus::ok:
            if (auto* dict = read.value.dictionaryValue()) {
                contents_ = std::move(*dict);
                break;
            }
            [[fallthrough]];
        case plistfile::ReadStatus::unreadable: corrupt_ = true; break;
    }
    stored_ = contents_;
}

std::optional<PlistValue> FilePreferencesDomain::object(const std::string& key) const {
    auto it = contents_.find(key);
    if (it == contents_.end()) return std::nullopt;
    return it->second;
}

void FilePreferencesDomain::setObject(const std::string& key, const PlistValue& value) {
    contents_[key] = value;
    if (write())
        stored_ = contents_;
    else
        contents_ = stored_;
}

void FilePreferencesDomain::removeObject(const std::string& key) {
    contents_.erase(key);
    if (write())
        stored_ = contents_;
    else
        contents_ = stored_;
}

bool FilePreferencesDomain::write() {
    if (!lock_.held()) {
        failure_ = lock_.failure();
        return false;
    }
    // What could not be read may still be someone's good data.
    if (!readable_) return false;
    if (file_.empty()) {
        failure_ = path_ + ": a symbolic link to no file";
        return false;
    }
    // A file that is no property list may still be someone's data: never
    // write over the only copy of it.
    if (corrupt_ && !keepCorruptFileAside()) {
        failure_ = file_ + ": cannot keep the file that is no property list aside";
        return false;
    }
    corrupt_ = false;
    return plistfile::writeAtomically(file_, contents_, plistfile::Durability::synced, failure_);
}

bool FilePreferencesDomain::keepCorruptFileAside() {
    for (int n = 1; n < 100000; ++n) {
        const std::string kept = file_ + ".corrupt-" + std::to_string(n);
        // A hard link never replaces an existing name, and the file stays in
        // place until the atomic write replaces it.
        if (::link(file_.c_str(), kept.c_str()) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return true;  // gone meanwhile: nothing left to keep
        // A file system without hard links: copy, which also refuses to
        // replace an existing name.
        std::error_code ec;
        if (fs::copy_file(file_, kept, ec)) return true;
        if (ec != std::errc::file_exists) return false;
    }
    return false;
}

void FilePreferencesDomain::removeStaleTemporaries() const {
    // Writers name their temporary file "<name>.tmp.<process id>.<n>". One
    // whose process is gone was left by a writer killed mid-write; one of a
    // living process may be a write under way by a program that takes no lock.
    const fs::path file(file_);
    const std::string prefix = file.filename().string() + ".tmp.";
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        pid_t writer = 0;
        const char* digits = name.data() + prefix.size();
        const auto [rest, status] = std::from_chars(digits, name.data() + name.size(), writer);
        if (status != std::errc() || rest == digits || *rest != '.' || writer <= 0) continue;
        if (::kill(writer, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace floatmere::stdio
