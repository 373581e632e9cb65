#pragma once
// The application's log: one plain-text file under the user's home folder,
// one line per event, opened and closed for every line.
#include <optional>
#include <string>

#include "app/core/platform.hpp"

namespace floatmere {

class Log {
public:
    Log(const Clock& clock, const Environment& environment) : clock_(clock), environment_(environment) {}

    // Appends "<UTC time> <message>\n". Never reports a failure.
    void write(const std::string& message);

    // Library/Logs/Floatmere.log under the home folder; fixed on first use.
    const std::string& url();

private:
    const Clock& clock_;
    const Environment& environment_;
    std::optional<std::string> url_;
};

}  // namespace floatmere
