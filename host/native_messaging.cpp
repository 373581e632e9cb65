#include "host/native_messaging.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace floatmere::stdio::NativeMessaging {

namespace {

// Reads up to `length` bytes, fewer only at the end of input; -1 on failure.
long readFully(int fd, char* buffer, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

}  // namespace

int writeFully(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

FrameStatus readFrame(int fd, std::string& body) {
    body.clear();
    char header[sizeof(std::uint32_t)];
    const long got = readFully(fd, header, sizeof header);
    if (got < 0) return FrameStatus::failed;
    if (got == 0) return FrameStatus::end;
    if (got < static_cast<long>(sizeof header)) return FrameStatus::truncated;
    std::uint32_t length;
    std::memcpy(&length, header, sizeof length);
    if (length > kMaxMessageLength) return FrameStatus::tooLong;
    // Grown as the bytes arrive, so that a declared length alone costs no memory.
    constexpr std::size_t kChunk = 64 * 1024;
    while (body.size() < length) {
        const std::size_t start = body.size();
        const std::size_t want = std::min<std::size_t>(kChunk, length - start);
        body.resize(start + want);
        const long n = readFully(fd, body.data() + start, want);
        if (n < 0) return FrameStatus::failed;
        if (static_cast<std::size_t>(n) < want) return FrameStatus::truncated;
    }
    return FrameStatus::message;
}

bool writeFrame(int fd, const std::string& body) {
    if (body.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    frame += body;
    return writeFully(fd, frame) == 0;
}

}  // namespace floatmere::stdio::NativeMessaging
