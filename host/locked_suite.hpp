#pragma once
// A preferences domain that several processes share, held by one request for
// a read, a merge and a write: from construction to destruction it holds an
// exclusive lock on a lock file (FileLock), and the domain is synchronised
// with its store once the lock is held, so that reads see every earlier
// holder's writes, and after each write, so that the next holder sees it.
// Without the lock the domain is read-only.
#include <functional>
#include <memory>
#include <string>

#include "app/core/platform.hpp"
#include "host/file_lock.hpp"

namespace floatmere {

class LockedSuite final : public PreferencesDomain {
public:
    // Waits for the lock on `lockPath`, then runs `synchronize`.
    LockedSuite(const std::string& lockPath, std::shared_ptr<PreferencesDomain> domain,
                std::function<void()> synchronize);

    std::optional<PlistValue> object(const std::string& key) const override;
    void setObject(const std::string& key, const PlistValue& value) override;
    void removeObject(const std::string& key) override;

    bool writable() const { return lock_.held(); }
    // Why the lock is not held, naming the lock file; empty when it is.
    const std::string& failure() const { return lock_.failure(); }

private:
    FileLock lock_;
    std::shared_ptr<PreferencesDomain> domain_;
    std::function<void()> synchronize_;
};

}  // namespace floatmere
