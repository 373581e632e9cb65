#pragma once
// The application's log: one plain-text file under the user's home folder,
// one line per event, opened and closed for every line. Lines from the event
// tap's callback are composed there and written after it has returned.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/platform.hpp"

namespace floatmere {

class Log {
public:
    Log(Clock& clock, const Environment& environment);
    // Lines still waiting are written first.
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends "<UTC time> <message>\n", after every line still waiting.
    // Never reports a failure.
    void write(const std::string& message);

    // While one is held, each line is composed at once, its time taken at
    // the call, and written in order on the main queue's next turn: the
    // pointer does not wait for the file.
    class Deferral {
    public:
        explicit Deferral(Log& log) : log_(log) { ++log_.deferrals_; }
        ~Deferral() { --log_.deferrals_; }
        Deferral(const Deferral&) = delete;
        Deferral& operator=(const Deferral&) = delete;

    private:
        Log& log_;
    };

    // Writes the lines still waiting now; the application is about to end.
    void flush();

    // Library/Logs/Floatmere.log under the home folder; fixed on first use.
    const std::string& url();

private:
    // The lines composed but not yet written, shared with the main queue's
    // task that writes them (posted with the first), which may outlive the
    // log.
    struct Waiting {
        std::string path;
        std::vector<std::string> lines;
        void writeAll();
    };

    Clock& clock_;
    const Environment& environment_;
    std::optional<std::string> url_;
    int deferrals_ = 0;
    std::shared_ptr<Waiting> waiting_;
};

}  // namespace floatmere
