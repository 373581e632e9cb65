#include "host/native_host.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "host/native_messaging.hpp"
#include "host/safari_web_extension_handler.hpp"
#include "lib/plist_json.hpp"

namespace floatmere::stdio::NativeHost {

namespace {

// Room in a reply for an "error" text of the handler's longest, each byte
// escaped as JSON at worst (\u00XX), with its key and separators.
constexpr std::size_t kErrorRoom = 6 * SafariWebExtensionHandler::kMaxErrorLength + 16;

bool deliverable(const PlistDictionary& settings) {
    return replyText({{"settings", PlistValue(settings)}}).size() + kErrorRoom <= NativeMessaging::kMaxReplyLength;
}

// One line on the error output, where the browser keeps what a host says.
// Control characters (a NUL in a refused name, a line break in a path) are
// written as \xHH, so that the line stays one readable line.
void tell(int err, const std::string& what) {
    std::string line = "floatmere-extension: ";
    for (const char c : what) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            line += c;
            continue;
        }
        constexpr char kHex[] = "0123456789abcdef";
        line += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
    }
    line += '\n';
    // Nothing is left to tell a failure to.
    [[maybe_unused]] const auto written = ::write(err, line.data(), line.size());
}

// Handles one request against the domain opened afresh for it; the domain
// holds its lock only while the request is handled, not while the reply is
// sent.
std::string answer(const std::string& body, int err, const SuiteOpener& openSuite) {
    const auto suite = openSuite();
    const PlistDictionary reply =
        SafariWebExtensionHandler::handleRequest(message(body), suite->domain(), deliverable, suite->locked());
    const std::string why = suite->failure();
    if (auto error = reply.find("error"); error != reply.end())
        tell(err, *error->second.stringValue() + (why.empty() ? "" : " (" + why + ")"));
    else if (!why.empty())
        tell(err, why);
    return replyText(reply);
}

}  // namespace

std::optional<PlistValue> message(const std::string& body) { return PlistJson::parseOmitting(body); }

std::string replyText(const PlistDictionary& reply) {
    // Stored strings come from other writers too: a byte that is not UTF-8
    // goes out as U+FFFD rather than costing the reply.
    return PlistJson::toJson(reply).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int serve(int in, int out, int err, const SuiteOpener& openSuite) {
    std::string body;
    for (;;) {
        switch (NativeMessaging::readFrame(in, body)) {
            case NativeMessaging::FrameStatus::message: break;
            case NativeMessaging::FrameStatus::end: return 0;
            case NativeMessaging::FrameStatus::truncated:
                tell(err, "the input ended inside a message, which was not answered");
                return 1;
            case NativeMessaging::FrameStatus::tooLong:
                tell(err, "refused a message longer than 64 MiB, the longest a host accepts");
                return 1;
            case NativeMessaging::FrameStatus::failed: return 1;
        }
        const std::string reply = answer(body, err, openSuite);
        if (!NativeMessaging::writeFrame(out, reply)) return 1;
    }
}

}  // namespace floatmere::stdio::NativeHost
