#pragma once
// One request's hold on a preferences suite that several extension hosts
// share (the Safari handler and the browsers' host on a Mac): the store's
// folder is made when missing (a fresh account has no application-group
// container yet, and a lock file cannot be made without its folder), the
// suite is opened, and an exclusive lock on the store's lock file is held
// until the request ends (LockedSuite). Whatever fails is told.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/platform.hpp"
#include "host/locked_suite.hpp"

namespace floatmere {

class SuiteRequest {
public:
    // Where a shared suite lives, as every host of it must agree.
    struct Store {
        std::string folder;     // made with its parents when missing
        std::string lockPath;   // the lock every host of the suite takes, in the folder or above it
        std::string suiteName;  // what is told when the suite cannot be opened
    };
    // An opened suite and how to synchronise it with its store.
    struct Suite {
        std::shared_ptr<PreferencesDomain> domain;
        std::function<void()> synchronize;
    };
    using Opener = std::function<std::optional<Suite>()>;

    // Makes the store's folder, opens the suite (none: it cannot be opened)
    // and waits for the lock, in that order; stops at the first failure.
    SuiteRequest(const Store& store, const Opener& open);
    // A request whose suite cannot even be looked for, and why.
    explicit SuiteRequest(std::string failure) : failure_(std::move(failure)) {}

    // The suite as held for the request: read-only without the lock; null
    // when its folder could not be made or it could not be opened.
    PreferencesDomain* domain() { return suite_.get(); }
    // Whether the lock is held, so that the suite may be changed.
    bool locked() const { return suite_ && suite_->writable(); }
    // What failed, naming the folder, the suite or the lock file and the
    // system's reason; empty when nothing did.
    const std::string& failure() const { return failure_; }

    // Makes the folder and its missing parents. Why it is not a folder
    // afterwards, naming it; empty when it is.
    static std::string makeFolder(const std::string& folder);

private:
    std::unique_ptr<LockedSuite> suite_;
    std::string failure_;
};

}  // namespace floatmere
