#include "host/executable_path.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace floatmere::stdio::ExecutablePath {

// The kernel's link where there is one (no /proc in some chroots), else
// argv[0] as given or found on PATH.
std::optional<std::string> find(const std::string& argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (auto self = fs::canonical("/proc/self/exe", ec); !ec) return self.string();
    if (argv0.find('/') != std::string::npos) {
        auto path = fs::canonical(argv0, ec);
        return ec ? std::nullopt : std::optional<std::string>(path.string());
    }
    const char* search = std::getenv("PATH");
    std::istringstream dirs(search ? search : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const auto candidate = fs::path(dir.empty() ? "." : dir) / argv0;
        if (::access(candidate.c_str(), X_OK) == 0) {
            auto path = fs::canonical(candidate, ec);
            if (!ec) return path.string();
        }
    }
    return std::nullopt;
}

}  // namespace floatmere::stdio::ExecutablePath
