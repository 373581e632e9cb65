#pragma once
// A preferences domain kept as a binary property-list file, opened for one
// request. From opening to destruction it holds an exclusive lock on a lock
// file beside the property list, so a read, a merge and a write made through
// one object form a single step for every other process and thread that opens
// the same domain; each write replaces the file atomically.
#include <string>

#include "app/core/platform.hpp"
#include "host/file_lock.hpp"

namespace floatmere::stdio {

class FilePreferencesDomain final : public PreferencesDomain {
public:
    // Creates the file's missing folders, waits for the lock, removes
    // temporary files that writers killed mid-write left behind, and reads
    // the file. A file that is not a property list with a dictionary at its
    // root reads as empty; the first write keeps it beside itself as
    // "<name>.corrupt-<n>" (n counting from 1, never replacing an earlier
    // one) before replacing it. Without the lock the domain is read-only.
    // When the file is a symbolic link, it is the link's target that is read,
    // kept aside and replaced (in the target's own folder); the link stays.
    explicit FilePreferencesDomain(std::string path);

    // After a write that failed, the domain holds what the file holds.
    std::optional<PlistValue> object(const std::string& key) const override;
    void setObject(const std::string& key, const PlistValue& value) override;
    void removeObject(const std::string& key) override;

    bool writable() const { return lock_.held(); }
    // Why the lock is not held, naming the lock file; empty when it is.
    const std::string& lockFailure() const { return lock_.failure(); }
    // Whether the file's content is known: read, missing, or not a property
    // list. One that could not be read (a folder in its place, no
    // permission, an I/O error) reads as empty and is never written over.
    bool readable() const { return readable_; }
    // Why the file could not be read or the last write failed, naming the
    // file; empty when nothing failed.
    const std::string& failure() const { return failure_; }

private:
    bool write();
    bool keepCorruptFileAside();
    void removeStaleTemporaries() const;

    std::string path_;
    FileLock lock_;
    std::string file_;  // what is read and replaced: the path, or where its link leads; empty for a link to nothing
    PlistDictionary contents_;
    PlistDictionary stored_;  // what the file holds
    bool readable_ = true;
    bool corrupt_ = false;  // read, but not a property list with a dictionary at its root
    std::string failure_;
};

}  // namespace floatmere::stdio
