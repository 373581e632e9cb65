#pragma once
// A preferences domain kept as a binary property-list file, opened for one
// request. From opening to destruction it holds an exclusive lock on a lock
// file beside the property list, so a read, a merge and a write made through
// one object form a single step for every other process and thread that opens
// the same domain; each write replaces the file atomically.
#include <string>

#include "app/core/platform.hpp"
#include "platform/common/file_lock.hpp"

namespace floatmere::stdio {

class FilePreferencesDomain final : public PreferencesDomain {
public:
    // Creates the file's missing folders, waits for the lock and reads the
    // file. A file that is not a property list with a dictionary at its root
    // reads as empty; the first write keeps it beside itself as
    // "<name>.corrupt-<n>" (n counting from 1, never replacing an earlier
    // one) before replacing it. Without the lock the domain is read-only.
    explicit FilePreferencesDomain(std::string path);

    std::optional<PlistValue> object(const std::string& key) const override;
    void setObject(const std::string& key, const PlistValue& value) override;
    void removeObject(const std::string& key) override;

    bool writable() const { return lock_.held(); }

private:
    void store();
    bool keepUnreadableFileAside();

    std::string path_;
    FileLock lock_;
    PlistDictionary contents_;
    bool unreadable_ = false;
};

}  // namespace floatmere::stdio
