#include "platform/stdio/native_host.hpp"

#include <nlohmann/json.hpp>

#include "extension/safari_web_extension_handler.hpp"
#include "platform/common/plist_json.hpp"
#include "platform/common/plist_file.hpp"
#include "platform/stdio/file_preferences_domain.hpp"
#include "platform/stdio/native_messaging.hpp"

namespace floatmere::stdio::NativeHost {

std::optional<PlistValue> message(const std::string& body) {
    const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    return PlistJson::fromJson(json, PlistJson::Invalid::omit).value;
}

std::string replyText(const PlistDictionary& reply) {
    // Stored strings come from other writers too: a byte that is not UTF-8
    // goes out as U+FFFD rather than costing the reply.
    return PlistJson::toJson(reply).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int serve(int in, int out, const std::optional<std::string>& home) {
    std::string body;
    for (;;) {
        switch (NativeMessaging::readFrame(in, body)) {
            case NativeMessaging::FrameStatus::message:
                break;
            case NativeMessaging::FrameStatus::end:
            case NativeMessaging::FrameStatus::truncated:
                return 0;
            case NativeMessaging::FrameStatus::tooLong:
            case NativeMessaging::FrameStatus::failed:
                return 1;
        }
        std::string reply;
        {
            // The domain is opened afresh for each request and holds its lock
            // only while the request is handled, not while the reply is sent.
            std::optional<FilePreferencesDomain> suite;
            if (home)
                suite.emplace(
                    plistfile::groupPreferencesPath(*home, SafariWebExtensionHandler::kSuiteName));
            reply = replyText(
                SafariWebExtensionHandler::handleRequest(message(body), suite ? &*suite : nullptr));
        }
        if (!NativeMessaging::writeFrame(out, reply)) return 1;
    }
}

}  // namespace floatmere::stdio::NativeHost
