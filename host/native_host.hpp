#pragma once
// The extension host as a browser's native-messaging host: every frame read
// from the browser is one request to the extension's request handler, every
// request gets exactly one reply frame, and the host runs until its input
// ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/platform.hpp"
#include "app/core/plist_value.hpp"

namespace floatmere::stdio::NativeHost {

// The message a frame carries: its JSON as property-list values. JSON's null
// has no property-list form and is left out where it stands (a null setting is
// a value that is not a boolean, a null "type" no type), as is nesting deeper
// than the JSON mapping allows, which is skipped while parsing; none when the
// body is not JSON or is null itself. What is left is the handler's to judge:
// anything but an object reads.
std::optional<PlistValue> message(const std::string& body);

// The reply frame's text: JSON with dates, data and non-finite numbers in
// their text forms.
std::string replyText(const PlistDictionary& reply);

// The application group's domain as opened for one request: it holds the
// domain against every other host until it is destroyed.
class RequestSuite {
public:
    virtual ~RequestSuite() = default;
    // The domain to handle the request against; null when it cannot be used
    // (it could not be opened, or what it holds could not be read).
    virtual PreferencesDomain* domain() = 0;
    // Whether the domain is held under the lock every host takes; without it
    // the domain is only read.
    virtual bool locked() const = 0;
    // Why the domain could not be used or locked, or the last change not
    // stored, naming what failed; empty when nothing failed.
    virtual std::string failure() const = 0;
};

// Opens the application group's domain afresh for each request.
using SuiteOpener = std::function<std::unique_ptr<RequestSuite>()>;

// Answers the frames read from `in` on `out`, against the application group's
// domain as `openSuite` opens it for each request. What went wrong with a
// request, and a frame refused for its length, are told on `err`, one line
// each. Returns the process's exit status: 0 once the input ends between
// frames; 1 when it ends inside a frame (told on `err`), a frame declares more
// than the longest message (its body is not read), reading fails or a reply
// cannot be written.
int serve(int in, int out, int err, const SuiteOpener& openSuite);

}  // namespace floatmere::stdio::NativeHost
