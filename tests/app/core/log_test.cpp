#include "app/core/log.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/sim_desktop.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps a file from being opened for anything but appending while it lives:
// for its owner a write-only mode does; the superuser opens whatever the mode
// says, but the append-only attribute refuses it the same way.
class AppendOnly {
public:
    explicit AppendOnly(const fs::path& file) : file_(file) {
        fs::permissions(file_, fs::perms::owner_write);
        if (opensForReadingAndWriting()) setAppendAttribute(true);
    }
    ~AppendOnly() {
        setAppendAttribute(false);
        fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    }
    AppendOnly(const AppendOnly&) = delete;
    AppendOnly& operator=(const AppendOnly&) = delete;

    // False where neither could be arranged.
    bool held() const { return !opensForReadingAndWriting(); }

private:
    bool opensForReadingAndWriting() const {
        const int fd = ::open(file_.c_str(), O_RDWR);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }
    void setAppendAttribute(bool on) const {
        const int fd = ::open(file_.c_str(), O_RDONLY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    fs::path file_;
};

class LogTest : public ::testing::Test {
protected:
    test::TempHome home;
    sim::SimDesktop desktop{home.str()};
    Log log{desktop.clock, desktop.environment};
    fs::path file() const { return home.dir() / "Library/Logs/Floatmere.log"; }
};

}  // namespace

TEST_F(LogTest, UrlIsUnderTheHomeFolder) { EXPECT_EQ(log.url(), home.str() + "/Library/Logs/Floatmere.log"); }

TEST_F(LogTest, FirstLineCreatesTheFileAndLaterLinesAppend) {
    log.write("launched, Accessibility trusted: false");
    EXPECT_EQ(slurp(file()), "2025-03-14T09:26:53Z launched, Accessibility trusted: false\n");

    desktop.clock.advance(61.5);
    log.write("");
    log.write("two\nlines");
    EXPECT_EQ(slurp(file()),
              "2025-03-14T09:26:53Z launched, Accessibility trusted: false\n"
              "2025-03-14T09:27:54Z \n"
              "2025-03-14T09:27:54Z two\nlines\n");
}

TEST_F(LogTest, TimestampIsUtcWhateverTheTimeZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    log.write("x");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(slurp(file()), "2025-03-14T09:26:53Z x\n");
}

TEST_F(LogTest, MissingLogsFolderWritesNothingAndCreatesNothing) {
    fs::remove_all(home.dir() / "Library/Logs");
    log.write("lost");
    EXPECT_FALSE(fs::exists(home.dir() / "Library/Logs"));
}

TEST_F(LogTest, ExistingPathThatCannotBeOpenedIsLeftIntact) {
    // A folder where the file should be: it exists, but cannot be opened for writing.
    fs::create_directories(file());
    std::ofstream(file() / "keep") << "content";
    log.write("dropped");
    ASSERT_TRUE(fs::is_directory(file()));
    EXPECT_EQ(slurp(file() / "keep"), "content");
    EXPECT_EQ(std::distance(fs::directory_iterator(home.dir() / "Library/Logs"), fs::directory_iterator{}), 1);
}

TEST_F(LogTest, AFileThatCannotBeReadIsStillAppendedTo) {
    log.write("one");
    {
        const AppendOnly appendOnly(file());
        if (!appendOnly.held()) GTEST_SKIP() << "nothing here keeps a file from being read";
        desktop.clock.advance(1);
        log.write("two");
    }
    EXPECT_EQ(slurp(file()), "2025-03-14T09:26:53Z one\n2025-03-14T09:26:54Z two\n");
}

TEST_F(LogTest, DeferredLinesKeepTheirTimeAndTheirOrderAndLandOnTheNextTurn) {
    {
        const Log::Deferral deferral(log);
        log.write("drag started");
        desktop.clock.busy(1);
        log.write("drag ended");
        EXPECT_FALSE(fs::exists(file()));
    }
    // A line written at once lands after the ones still waiting.
    log.write("after");
    desktop.clock.runDue();
    EXPECT_EQ(slurp(file()),
              "2025-03-14T09:26:53Z drag started\n2025-03-14T09:26:54Z drag ended\n2025-03-14T09:26:54Z after\n");
    {
        const Log::Deferral deferral(log);
        log.write("edge press");
    }
    desktop.clock.runDue();
    EXPECT_EQ(slurp(file()).substr(slurp(file()).rfind("Z ") + 2), "edge press\n");
}

TEST_F(LogTest, DeferredLinesAreWrittenWhenTheApplicationEndsBeforeTheirTurn) {
    {
        const Log::Deferral deferral(log);
        log.write("tap re-enabled");
    }
    // The process ends: the main queue's turn never comes.
    desktop.clock.cancelAll();
    log.flush();
    EXPECT_EQ(slurp(file()), "2025-03-14T09:26:53Z tap re-enabled\n");
}
