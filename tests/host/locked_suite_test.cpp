/*
 * Tests the suite that guards a shared preferences domain with a lock file. Each thread in the
 * first test plays a host process: it keeps a caching domain, wraps it in a new suite for each
 * request and lets the handler read, merge and write through that suite. A change is sure to
 * survive only if the cache is reloaded under the lock before the read and written out before the
 * lock is given up. The second test takes away the lock and checks that reading still works while
 * writing does nothing.
 */
#include "host/locked_suite.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "host/safari_web_extension_handler.hpp"
#include "lib/plist_file.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

// Stands in for a process's view of a shared preferences domain: reads and
// writes go to a cache of its own, which `synchronize` writes out (when
// changed) and then reloads from the store, as the preferences system's
// clients do.
class CachedDomain final : public PreferencesDomain {
public:
    explicit CachedDomain(std::string path) : path_(std::move(path)) {}

    std::optional<PlistValue> object(const std::string& key) const override {
        // Uses `find` because `operator[]` would add the missing key, which a const method cannot
        // do.
        auto it = cache_.find(key);
        return it == cache_.end() ? std::nullopt : std::optional<PlistValue>(it->second);
    }
    void setObject(const std::string& key, const PlistValue& value) override {
        cache_[key] = value;
        // The store learns of a change only at the next `synchronize`.
        changed_ = true;
    }
    void removeObject(const std::string& key) override {
        cache_.erase(key);
        changed_ = true;
    }
    void synchronize() {
        // Writing has to come before the reload, which would otherwise throw the pending changes
        // away. An unchanged cache must not be written, since it may be old and would overwrite
        // what others have stored meanwhile.
        if (changed_) plistfile::writeAtomically(path_, cache_);
        changed_ = false;
        auto read = plistfile::read(path_);
        const auto* dict = read.value.dictionaryValue();
        // A store that is missing or holds no dictionary leaves the cache empty.
        cache_ = dict ? *dict : PlistDictionary{};
    }

private:
    std::string path_;
    PlistDictionary cache_;
    bool changed_ = false;
};

std::unique_ptr<LockedSuite> hold(const std::string& lockPath, const std::shared_ptr<CachedDomain>& domain) {
    // The callback holds its own share of the domain, so the domain lives at least as long as the
    // callback does.
    return std::make_unique<LockedSuite>(lockPath, domain, [domain] { domain->synchronize(); });
}

TEST(LockedSuite, HostsWithTheirOwnCachesLoseNoChange) {
    // Each thread is one host process with its own long-lived view of the
    // domain; every request reads, merges and writes the whole settings.
    test::TempHome home;
    const std::string store = home.str() + "/suite.plist";
    const std::string lock = home.str() + "/settings.lock";
    // 8 hosts with 50 requests each use names such as "h2-7", none of them twice, so 400 entries
    // must be stored at the end.
    constexpr int kHosts = 8, kRequests = 50;
    std::vector<std::thread> hosts;
    for (int h = 0; h < kHosts; ++h) {
        hosts.emplace_back([&, h] {
            // Made once per thread, outside the loop, so that its cache goes stale while other
            // hosts write.
            const auto domain = std::make_shared<CachedDomain>(store);
            for (int i = 0; i < kRequests; ++i) {
                // Lives for one pass of the loop, so a host does not hold on to it between
                // requests.
                const auto suite = hold(lock, domain);
                const PlistValue message = PlistDictionary{
                    {"type", "set"},
                    {"settings", PlistDictionary{{"h" + std::to_string(h) + "-" + std::to_string(i), true}}}};
                SafariWebExtensionHandler::handleRequest(message, suite.get());
            }
        });
    }
    for (auto& host : hosts) host.join();
    // A domain with an empty cache makes sure that the count comes from the store.
    const auto stored =
        hold(lock, std::make_shared<CachedDomain>(store))->object(SafariWebExtensionHandler::kSettingsKey);
    ASSERT_TRUE(stored && stored->dictionaryValue());
    EXPECT_EQ(stored->dictionaryValue()->size(), std::size_t{kHosts * kRequests});
}

TEST(LockedSuite, WithoutTheLockNothingIsWritten) {
    test::TempHome home;
    const std::string store = home.str() + "/suite.plist";
    const auto domain = std::make_shared<CachedDomain>(store);
    domain->setObject("a", true);
    // Brings the value into the store, so that both cache and store have something to lose below.
    domain->synchronize();
    // The folder does not exist, so the lock file cannot be created in it.
    const auto suite = hold(home.str() + "/no such folder/settings.lock", domain);
    EXPECT_FALSE(suite->writable());
    // The message has to name the lock file's path, followed by a colon and the reason.
    EXPECT_NE(suite->failure().find(home.str() + "/no such folder/settings.lock: "), std::string::npos);
    EXPECT_EQ(suite->object("a"), std::optional<PlistValue>(true));
    suite->setObject("a", false);
    suite->removeObject("a");
    // Neither the cache nor the file may show the two refused calls.
    EXPECT_EQ(domain->object("a"), std::optional<PlistValue>(true));
    EXPECT_EQ(plistfile::read(store).value, PlistValue(PlistDictionary{{"a", true}}));
}

}  // namespace
