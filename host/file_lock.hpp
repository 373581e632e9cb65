#pragma once
// An exclusive advisory lock (flock) on a lock file, held for the object's
// lifetime. flock locks belong to the open file, so two holders conflict
// whether they are different processes or different threads of one process.
#include <string>

namespace floatmere {

class FileLock {
public:
    // Waits until the lock on the file at `path` is held, creating the file
    // when missing (not its folder). `held()` tells whether that worked.
    explicit FileLock(const std::string& path);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock is not held, naming the lock file and the system's reason;
    // empty when it is.
    const std::string& failure() const { return failure_; }

private:
    int fd_ = -1;
    std::string failure_;
};

}  // namespace floatmere
