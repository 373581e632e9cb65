/*
 * Tests how the host exchanges messages with the browser, from bytes to values. A frame is a
 * four-byte length followed by a body of that many bytes; the frame tests send such bytes through
 * real pipes, so that the end of input arrives as it would from another process. The later tests
 * turn a body's JSON text into the property list value the handler takes, and a reply back into
 * text.
 */
#include "host/native_messaging.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "host/native_host.hpp"

using namespace floatmere;
using namespace floatmere::stdio;
using NativeMessaging::FrameStatus;

namespace {

// A pipe that holds what was written to it and then ends.
class Input {
public:
    explicit Input(const std::string& bytes) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // Nothing reads yet, so the bytes have to fit into the pipe's buffer; more would block
        // here.
        const ssize_t written = ::write(fds[1], bytes.data(), bytes.size());
        EXPECT_EQ(written, static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
        fd = fds[0];
    }
    ~Input() {
        if (fd >= 0) ::close(fd);
    }
    // Stays -1 if no pipe could be made, which tells the destructor that there is nothing to
    // close.
    int fd = -1;
};

std::string header(std::uint32_t length) {
    std::string h(4, '\0');
    // Copies the number as it lies in memory. On a little-endian machine `header(2)` is the bytes
    // 2, 0, 0, 0.
    std::memcpy(h.data(), &length, 4);
    return h;
}

TEST(NativeMessagingFrames, ReadsFramesInTheMachineByteOrder) {
    // Three frames in a row show that each read takes exactly its own bytes and leaves the next
    // frame whole.
    Input in(header(2) + "{}" + header(0) + header(7) + "[1,2,3]");
    std::string body;
    EXPECT_EQ(NativeMessaging::readFrame(in.fd, body), FrameStatus::message);
    EXPECT_EQ(body, "{}");
    EXPECT_EQ(NativeMessaging::readFrame(in.fd, body), FrameStatus::message);
    // A length of zero is a valid message, and the body of the previous frame must be gone.
    EXPECT_EQ(body, "");
    EXPECT_EQ(NativeMessaging::readFrame(in.fd, body), FrameStatus::message);
    EXPECT_EQ(body, "[1,2,3]");
    // Input that stops between two frames has ended normally; stopping within a frame counts as
    // truncated.
    EXPECT_EQ(NativeMessaging::readFrame(in.fd, body), FrameStatus::end);
}

TEST(NativeMessagingFrames, InputEndingInsideAFrameOrDeclaringTooMuch) {
    // The longest length is still allowed, so that case fails only for its missing body. One byte
    // more is refused even though the body is cut short as well, so the length is judged first.
    // The case cut inside the length states its size of 2, because a plain literal would stop at
    // the zero byte.
    const struct {
        const char* name;
        std::string bytes;
        FrameStatus status;
    } cases[] = {
        {"cut inside the length", std::string("\x05\x00", 2), FrameStatus::truncated},
        {"cut inside the body", header(10) + "{\"a\":", FrameStatus::truncated},
        {"longest length, body cut short", header(NativeMessaging::kMaxMessageLength) + "{}", FrameStatus::truncated},
        {"one byte over the longest", header(NativeMessaging::kMaxMessageLength + 1) + "{}", FrameStatus::tooLong},
        {"largest length", header(0xFFFFFFFFu), FrameStatus::tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input in(c.bytes);
        std::string body;
        EXPECT_EQ(NativeMessaging::readFrame(in.fd, body), c.status);
    }
}

TEST(NativeMessagingFrames, WritesLengthThenBody) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(NativeMessaging::writeFrame(fds[1], R"({"settings":{}})"));
    ::close(fds[1]);
    char buffer[64];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    // The body has 15 characters, so the frame takes 19 bytes and fits well into the buffer.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), header(15) + R"({"settings":{}})");
}

TEST(NativeHostMessage, JsonBecomesTheHandlersMessage) {
    const struct {
        const char* body;
        // Empty where the body yields no message at all. A JSON null has no counterpart in a
        // property list: inside a dictionary its key is dropped, and on its own it gives no
        // message. A bare string does become a message, and refusing it is left to the handler.
        std::optional<PlistValue> message;
    } cases[] = {
        {R"({"type":"set","settings":{"a":true}})",
         PlistDictionary{{"type", "set"}, {"settings", PlistDictionary{{"a", true}}}}},
        {"not json", std::nullopt},
        {"", std::nullopt},
        {"null", std::nullopt},
        {"\"set\"", PlistValue("set")},
        {R"({"type":null,"settings":{"a":null,"b":false}})",
         PlistDictionary{{"settings", PlistDictionary{{"b", false}}}}},
        {"{\"type\":\"set\",\"settings\":{\"\xff\":true}}", std::nullopt},  // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(NativeHost::message(c.body), c.message);
    }
}

TEST(NativeHostReply, StoredBytesThatAreNotUtf8StillAnswer) {
    // The bytes ff and fe cannot occur in UTF-8. Each one is replaced by the character U+FFFD,
    // written ef bf bd, in names as well as in values.
    EXPECT_EQ(NativeHost::replyText({{"settings", PlistDictionary{{"k\xff", "v\xfe"}}}}),
              "{\"settings\":{\"k\xef\xbf\xbd\":\"v\xef\xbf\xbd\"}}");
}

}  // namespace
