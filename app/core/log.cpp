#include "app/core/log.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "app/core/log_format.hpp"

namespace floatmere {

const std::string& Log::url() {
    if (!url_) url_ = environment_.homeDirectory() + "/Library/Logs/Floatmere.log";
    return *url_;
}

void Log::write(const std::string& message) {
    // The time is taken before the file is touched.
    const std::string line = LogFormat::isoDate(clock_.now()) + " " + message + "\n";
    const std::string& path = url();

    // "r+" opens an existing file for writing and never creates one.
    if (std::FILE* file = std::fopen(path.c_str(), "r+b")) {
        if (std::fseek(file, 0, SEEK_END) == 0) std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
        return;
    }
    // An existing file that cannot be opened is left alone, with its content.
    if (errno != ENOENT) return;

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
