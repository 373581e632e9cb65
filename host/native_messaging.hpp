#pragma once
// The framing of browser native messaging (Chromium, Firefox) over a pipe:
// each message is UTF-8 JSON preceded by its length in bytes as a 32-bit
// unsigned integer in the machine's own byte order, in both directions.
#include <cstdint>
#include <string>
#include <string_view>

namespace floatmere::stdio::NativeMessaging {

// The name under which browsers know the host.
inline constexpr const char* kHostName = "com.quenwick.floatmere";

// The longest message the host accepts, as Chromium's own limit for messages
// to a host.
inline constexpr std::uint32_t kMaxMessageLength = 64u * 1024 * 1024;

// The longest reply a browser accepts from a host (Chromium and Firefox
// alike); a longer one makes it close the connection.
inline constexpr std::uint32_t kMaxReplyLength = 1024u * 1024;

enum class FrameStatus {
    message,    // a whole frame was read
    end,        // the input ended before a frame began
    truncated,  // the input ended inside a frame
    tooLong,    // the declared length exceeds kMaxMessageLength; the body was not read
    failed,     // reading failed
};

// Reads one frame from the descriptor; `body` holds the message when the status is `message`.
FrameStatus readFrame(int fd, std::string& body);

// Writes all the bytes, going on after a signal; 0, or the system's reason
// (EIO when the descriptor takes none).
int writeFully(int fd, std::string_view bytes);

// Writes one frame; false when the message is too long to frame or the write failed.
bool writeFrame(int fd, const std::string& body);

}  // namespace floatmere::stdio::NativeMessaging
