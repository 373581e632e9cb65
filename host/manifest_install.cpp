#include "host/manifest_install.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "host/native_messaging.hpp"

namespace floatmere::stdio::ManifestInstall {

namespace fs = std::filesystem;
using BrowserFolders::BrowserFolder;
using BrowserFolders::System;

namespace {

constexpr const char* kPrefix = "floatmere-extension: ";

// The manifest's path in the browser's folder; none (and said why) when the
// browser has no folder on this system.
std::optional<fs::path> manifestPath(const BrowserFolder& browser, System system, const std::string& home,
                                     std::ostream& err) {
    const std::string_view folder = BrowserFolders::folder(browser, system);
    if (folder.empty()) {
        err << kPrefix << browser.title << " does not run on this system; nothing was written\n";
        return std::nullopt;
    }
    return fs::path(home) / folder / (std::string(NativeMessaging::kHostName) + ".json");
}

std::string_view extensionId(HostManifest::Browser kind) {
    return kind == HostManifest::Browser::chromium ? HostManifest::kChromiumExtensionId
                                                   : HostManifest::kFirefoxExtensionId;
}

// Writes the text to a temporary file beside `path` and renames it there, so
// that a browser never reads half a manifest; empty, or what failed and why.
std::string writeReplacing(const fs::path& path, const std::string& text) {
    const std::string temporary = path.string() + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return temporary + ": " + std::strerror(errno);
    int reason = NativeMessaging::writeFully(fd, text);
    if (::close(fd) != 0 && reason == 0) reason = errno;
    std::string failed = temporary;
    if (reason == 0) {
        if (::rename(temporary.c_str(), path.c_str()) == 0) return "";
        reason = errno;
        failed = path.string();
    }
    ::unlink(temporary.c_str());
    return failed + ": " + std::strerror(reason);
}

}  // namespace

int install(const BrowserFolder& browser, System system, const std::string& home, const std::string& hostPath,
            std::ostream& out, std::ostream& err) {
    const auto path = manifestPath(browser, system, home, err);
    if (!path) return 1;
    const std::string id(extensionId(browser.manifest));
    std::string text;
    try {
        text = HostManifest::manifest(browser.manifest, id, hostPath).dump(2) + "\n";
    } catch (const nlohmann::json::type_error&) {
        err << kPrefix << "the host's path is not UTF-8; nothing was written\n";
        return 1;
    }
    std::error_code made;
    fs::create_directories(path->parent_path(), made);
    const std::string failure =
        made ? path->parent_path().string() + ": " + made.message() : writeReplacing(*path, text);
    if (!failure.empty()) {
        err << kPrefix << "could not register the host with " << browser.title << " (" << failure << ")\n";
        return 1;
    }
    out << kPrefix << "registered with " << browser.title << " for extension " << id << ": wrote " << path->string()
        << "\n";
    return out.flush() ? 0 : 1;
}

int uninstall(const BrowserFolder& browser, System system, const std::string& home, std::ostream& out,
              std::ostream& err) {
    const auto path = manifestPath(browser, system, home, err);
    if (!path) return 1;
    // unlink, not remove: a folder in the manifest's place is not ours to take.
    if (::unlink(path->c_str()) != 0) {
        if (errno != ENOENT) {
            err << kPrefix << "could not remove the registration with " << browser.title << " (" << path->string()
                << ": " << std::strerror(errno) << ")\n";
            return 1;
        }
        out << kPrefix << "not registered with " << browser.title << ": " << path->string()
            << " is not there; nothing was removed\n";
        return out.flush() ? 0 : 1;
    }
    out << kPrefix << "no longer registered with " << browser.title << ": removed " << path->string() << "\n";
    return out.flush() ? 0 : 1;
}

}  // namespace floatmere::stdio::ManifestInstall
