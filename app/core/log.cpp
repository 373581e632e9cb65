#include "app/core/log.hpp"

#include <cstdio>
#include <filesystem>

#include "app/core/identity.hpp"
#include "app/core/log_format.hpp"

namespace floatmere {

const std::string& Log::url() {
    if (!url_) url_ = environment_.homeDirectory() + Identity::kLogFile;
    return *url_;
}

void Log::write(const std::string& message) {
    // The time is taken before the file is touched.
    const std::string line = LogFormat::isoDate(clock_.now()) + " " + message + "\n";
    const std::string& path = url();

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

}  // namespace floatmere
