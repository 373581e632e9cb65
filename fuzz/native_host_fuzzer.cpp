// Fuzzes the native-messaging host on what a browser (or anything started in
// its place) writes to it: any bytes as the host's standard input, read as
// frames and answered against a fresh application group's domain; each reply
// must be a JSON object short enough for a browser.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/scratch_folder.hpp"
#include "host/group_suite.hpp"
#include "host/native_host.hpp"
#include "host/native_messaging.hpp"

using namespace floatmere::stdio;

namespace {

// Writes the bytes to a new in-memory file, read from its start.
int memoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("frames", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input starts from no stored settings.
    std::filesystem::remove_all(floatmere::fuzz::scratchFolder() / "Library");
    const int in = memoryFile(data, size);
    const int out = memoryFile(nullptr, 0);
    const int err = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (err < 0) std::abort();
    NativeHost::serve(in, out, err, GroupSuite::opener(floatmere::fuzz::scratchFolder().string()));

    // Every reply is one JSON object a browser accepts.
    ::lseek(out, 0, SEEK_SET);
    std::string reply;
    for (;;) {
        const auto status = NativeMessaging::readFrame(out, reply);
        if (status == NativeMessaging::FrameStatus::end) break;
        if (status != NativeMessaging::FrameStatus::message || reply.size() > NativeMessaging::kMaxReplyLength ||
            !nlohmann::json::accept(reply) || !nlohmann::json::parse(reply).is_object())
            std::abort();
    }
    ::close(in);
    ::close(out);
    ::close(err);
    return 0;
}
