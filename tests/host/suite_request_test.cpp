#include "host/suite_request.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_home.hpp"

using namespace floatmere;
namespace fs = std::filesystem;

namespace {

// A suite in memory that counts its synchronisations.
class MemoryDomain final : public PreferencesDomain {
public:
    std::optional<PlistValue> object(const std::string& key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? std::nullopt : std::optional<PlistValue>(it->second);
    }
    void setObject(const std::string& key, const PlistValue& value) override { values_[key] = value; }
    void removeObject(const std::string& key) override { values_.erase(key); }

    int synchronized = 0;

private:
    PlistDictionary values_;
};

struct Case {
    const char* name;
    const char* fileInTheWay;  // made as a plain file under the root first, if any
    const char* lock;          // the lock file, under the root
    bool opens;                // whether the suite can be opened
    bool domain;               // a domain for the request
    bool locked;
    const char* failureNames;  // what the failure text names, under the root; none when nothing fails
};

// The store as the Mac's group suite has it: the container's preferences
// folder, and the lock in the container.
constexpr const char* kFolder = "Group Containers/G/Library/Preferences";
constexpr const char* kLock = "Group Containers/G/extensionSettings.lock";

const Case kCases[] = {
    {"container that does not exist yet", nullptr, kLock, true, true, true, nullptr},
    {"container where a file is", "Group Containers", kLock, true, false, false, kFolder},
    {"suite that cannot be opened", nullptr, kLock, false, false, false, "G"},
    {"lock that cannot be taken", nullptr, "nowhere/extensionSettings.lock", true, true, false,
     "nowhere/extensionSettings.lock"},
};

TEST(SuiteRequest, MakesTheFoldersFirstAndTellsWhatFailed) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const fs::path root = home.dir();
        if (c.fileInTheWay) std::ofstream(root / c.fileInTheWay) << "x";
        const auto domain = std::make_shared<MemoryDomain>();
        int opened = 0;
        SuiteRequest request({(root / kFolder).string(), (root / c.lock).string(), "G"},
                             [&]() -> std::optional<SuiteRequest::Suite> {
                                 ++opened;
                                 if (!c.opens) return std::nullopt;
                                 return SuiteRequest::Suite{domain, [domain] { ++domain->synchronized; }};
                             });
        EXPECT_EQ(request.domain() != nullptr, c.domain);
        EXPECT_EQ(request.locked(), c.locked);
        if (c.failureNames) {
            EXPECT_NE(request.failure().find(c.failureNames), std::string::npos) << request.failure();
        } else {
            EXPECT_EQ(request.failure(), "");
        }
        // Nothing is opened in a folder that is not there.
        EXPECT_EQ(opened, c.fileInTheWay ? 0 : 1);
        EXPECT_EQ(fs::is_directory(root / kFolder), !c.fileInTheWay);
        if (request.domain()) {
            // Synchronised once the lock is held, and after a write only under it.
            request.domain()->setObject("k", true);
            EXPECT_EQ(domain->synchronized, c.locked ? 2 : 1);
            EXPECT_EQ(domain->object("k").has_value(), c.locked);
        }
    }
}

TEST(SuiteRequest, ThatCannotBeginSaysWhy) {
    SuiteRequest request("the application group G has no container");
    EXPECT_EQ(request.domain(), nullptr);
    EXPECT_FALSE(request.locked());
    EXPECT_EQ(request.failure(), "the application group G has no container");
}

}  // namespace
