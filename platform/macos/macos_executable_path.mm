// The browsers' host on a Mac: there is no /proc, and a browser starts the
// host by the manifest's path, which may pass through symbolic links.
#include "host/executable_path.hpp"

#include <mach-o/dyld.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace floatmere::stdio::ExecutablePath {

std::optional<std::string> find(const std::string&) {
    // The loader tells the path the program was started by; a buffer too
    // small is answered with the size it needs.
    std::vector<char> buffer(1024);
    auto size = static_cast<std::uint32_t>(buffer.size());
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
        buffer.resize(size);
        if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
    }
    std::error_code ec;
    const auto path = std::filesystem::canonical(buffer.data(), ec);
    if (ec) return std::nullopt;
    return path.string();
}

}  // namespace floatmere::stdio::ExecutablePath
