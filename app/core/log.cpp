#include "app/core/log.hpp"

#include <cstdio>
#include <filesystem>

#include "app/core/identity.hpp"
#include "app/core/log_format.hpp"

namespace floatmere {

namespace {

void append(const std::string& path, const std::string& line);

}  // namespace

Log::Log(Clock& clock, const Environment& environment)
    : clock_(clock), environment_(environment), waiting_(std::make_shared<Waiting>()) {}

Log::~Log() { flush(); }

const std::string& Log::url() {
    if (!url_) url_ = environment_.homeDirectory() + Identity::kLogFile;
    return *url_;
}

void Log::write(const std::string& message) {
    // The time is taken before the file is touched.
    std::string line = LogFormat::isoDate(clock_.now()) + " " + message + "\n";
    if (deferrals_ == 0) {
        flush();
        append(url(), line);
        return;
    }
    if (waiting_->lines.empty()) {
        waiting_->path = url();
        clock_.post([weak = std::weak_ptr<Waiting>(waiting_)] {
            if (const auto waiting = weak.lock()) waiting->writeAll();
        });
    }
    waiting_->lines.push_back(std::move(line));
}

void Log::flush() { waiting_->writeAll(); }

void Log::Waiting::writeAll() {
    for (const auto& line : lines) append(path, line);
    lines.clear();
}

namespace {

void append(const std::string& path, const std::string& line) {
    // An existing file is opened for appending only, so a file the user made
    // write-only still gets its lines. Appending would create a missing file
    // in place, so a missing one takes the atomic road below instead.
    std::error_code status;
    const auto type = std::filesystem::status(path, status).type();
    if (type != std::filesystem::file_type::not_found) {
        // Whatever cannot be opened (or looked at) is left alone, with its content.
        if (status) return;
        if (std::FILE* file = std::fopen(path.c_str(), "ab")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
        return;
    }

    // First line: written whole to a temporary file that then takes the log's
    // place. A missing Library/Logs folder makes this fail; nothing is created.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return;
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    const bool closed = std::fclose(file) == 0;
    std::error_code ignored;
    if (written && closed) {
        std::filesystem::rename(temporary, path, ignored);
        if (!ignored) return;
    }
    std::filesystem::remove(temporary, ignored);
}

}  // namespace

}  // namespace floatmere
