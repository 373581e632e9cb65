/*
 * Tests a preferences domain that is kept in one property list file, using files in a temporary
 * home folder. A test usually writes through one domain object and looks at the result through
 * another or through the raw bytes, so that what it compares has been to the disk. Damaged files
 * are put in place as raw bytes, to see that they are kept under a numbered name before being
 * replaced. The last test sends many requests through the extension's handler from several threads
 * at once.
 */
#include "host/file_preferences_domain.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "host/safari_web_extension_handler.hpp"
#include "lib/plist_file.hpp"
#include "platform/sim/sim_preferences.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;
using stdio::FilePreferencesDomain;
namespace fs = std::filesystem;

namespace {

class FileDomainTest : public ::testing::Test {
protected:
    std::string path() const {
        return plistfile::groupPreferencesPath(home.str(), SafariWebExtensionHandler::kSuiteName);
    }
    void writeRaw(const std::string& file, const std::string& bytes) const {
        // The stream would not create missing folders, so they are made first.
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string.
    std::string readRaw(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    floatmere::test::TempHome home;
};

TEST_F(FileDomainTest, LivesWhereTheSimulatedDesktopKeepsTheGroupDomain) {
    // One path comes from the host's helper and the other from the simulator's, so a change to
    // just one of them fails here.
    EXPECT_EQ(path(), sim::SimPreferences::suitePath(home.str(), sim::kAppGroup));
}

TEST_F(FileDomainTest, WritesABinaryPropertyListInMissingFoldersAndKeepsOtherKeys) {
    {
        FilePreferencesDomain domain(path());
        EXPECT_TRUE(domain.writable());
        EXPECT_FALSE(domain.object("a"));
        EXPECT_FALSE(fs::exists(path()));  // reading alone writes no file
        domain.setObject("a", 1);
        domain.setObject("b", PlistDictionary{{"c", true}});
    }
    // A binary property list starts with these eight bytes. The block above has ended the first
    // domain object before the file is read.
    EXPECT_EQ(readRaw(path()).substr(0, 8), "bplist00");
    {
        FilePreferencesDomain domain(path());
        EXPECT_EQ(domain.object("a"), std::optional<PlistValue>(1));
        domain.removeObject("a");
    }
    const auto read = plistfile::read(path());
    EXPECT_EQ(read.value, PlistValue(PlistDictionary{{"b", PlistDictionary{{"c", true}}}}));
}

TEST_F(FileDomainTest, UnreadableFileReadsEmptyAndIsKeptAsideBeforeTheFirstWrite) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a property list", "not a plist at all"},
        {"empty file", ""},
        {"property list that is no dictionary", plistfile::encodeBinary(PlistArray{1, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the copies kept in the previous case, so that numbering starts at 1 again.
        fs::remove_all(home.str() + "/Library");
        writeRaw(path(), c.bytes);
        // A read leaves the file as it is.
        FilePreferencesDomain(path()).object("a");
        EXPECT_EQ(readRaw(path()), c.bytes);
        EXPECT_FALSE(fs::exists(path() + ".corrupt-1"));
        {
            FilePreferencesDomain domain(path());
            EXPECT_FALSE(domain.object("a"));
            domain.setObject("a", true);
            domain.setObject("b", true);  // kept once, not once per write
        }
        EXPECT_EQ(readRaw(path() + ".corrupt-1"), c.bytes);
        EXPECT_FALSE(fs::exists(path() + ".corrupt-2"));
        EXPECT_EQ(plistfile::read(path()).value, PlistValue(PlistDictionary{{"a", true}, {"b", true}}));
    }
}

TEST_F(FileDomainTest, AKeptCopyIsNeverReplaced) {
    writeRaw(path(), "first");
    FilePreferencesDomain(path()).setObject("a", true);
    writeRaw(path(), "second");
    // Number 1 is taken by the first copy and number 2 by this foreign file, so the copy of
    // "second" has to move on to 3.
    writeRaw(path() + ".corrupt-2", "someone else's");
    FilePreferencesDomain(path()).setObject("a", true);
    EXPECT_EQ(readRaw(path() + ".corrupt-1"), "first");
    EXPECT_EQ(readRaw(path() + ".corrupt-2"), "someone else's");
    EXPECT_EQ(readRaw(path() + ".corrupt-3"), "second");
}

TEST_F(FileDomainTest, OverlappingSetRequestsLoseNoChange) {
    // Each request adds a name of its own, such as "t3-17", so 8 * 40 = 320 entries must remain.
    // Two requests that read the same old state and both wrote it back would leave fewer.
    constexpr int kThreads = 8, kRequests = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kRequests; ++i) {
                // Opened anew for each request, so that the threads share the file and no domain
                // object.
                FilePreferencesDomain suite(path());
                const PlistValue message = PlistDictionary{
                    {"type", "set"},
                    {"settings", PlistDictionary{{"t" + std::to_string(t) + "-" + std::to_string(i), i % 2 == 0}}}};
                SafariWebExtensionHandler::handleRequest(message, &suite);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const auto stored = FilePreferencesDomain(path()).object(SafariWebExtensionHandler::kSettingsKey);
    // Stops here if nothing usable is stored, because the next line dereferences both.
    ASSERT_TRUE(stored && stored->dictionaryValue());
    EXPECT_EQ(stored->dictionaryValue()->size(), std::size_t{kThreads * kRequests});
}

}  // namespace
