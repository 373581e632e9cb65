// floatmere-extension: the extension host as a browser native-messaging host.
//
//   floatmere-extension [ARGUMENTS...]
//       Serves native messages on standard input and output. Browsers start the
//       host with arguments of their own (the calling origin; the manifest's
//       path and the extension id), which it does not need.
//   floatmere-extension --manifest chromium|firefox EXTENSION_ID
//       Prints the browser's host manifest for that extension.
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/executable_path.hpp"
#include "host/group_suite.hpp"
#include "host/host_manifest.hpp"
#include "host/native_host.hpp"

namespace {

using namespace floatmere::stdio;

constexpr const char* kUsage = "usage: floatmere-extension --manifest chromium|firefox EXTENSION_ID\n";

// The user's home folder without a trailing slash: $HOME, else the password
// database; none when neither knows it.
std::optional<std::string> homeDirectory() {
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        home = entry->pw_dir;
    } else {
        return std::nullopt;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home == "/") home.clear();
    return home;
}

int printManifest(const std::vector<std::string>& args, const std::string& argv0) {
    if (args.size() != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const auto browser = HostManifest::browserNamed(args[0]);
    if (!browser) {
        std::cerr << "floatmere-extension: unknown browser (expected chromium or firefox)\n" << kUsage;
        return 2;
    }
    if (!HostManifest::isExtensionId(*browser, args[1])) {
        std::cerr << (*browser == HostManifest::Browser::chromium
                          ? "floatmere-extension: not a Chromium extension id (expected 32 letters a to p)\n"
                          : "floatmere-extension: not a Firefox extension id (expected a braced GUID or an "
                            "email-like id such as name@example.org, at most 80 characters)\n");
        return 2;
    }
    const auto path = ExecutablePath::find(argv0);
    if (!path) {
        std::cerr << "floatmere-extension: cannot find the host's own path\n";
        return 1;
    }
    try {
        std::cout << HostManifest::manifest(*browser, args[1], *path).dump(2) << "\n";
    } catch (const nlohmann::json::type_error&) {
        std::cerr << "floatmere-extension: the host's path is not UTF-8\n";
        return 1;
    }
    return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--manifest")
        return printManifest({args.begin() + 1, args.end()}, argc > 0 ? argv[0] : "");
    // A browser that goes away closes the pipe: the failed write ends the
    // host, not a signal. Likewise a file-size limit fails the write of the
    // settings (EFBIG), which is answered, instead of killing the host
    // mid-write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return NativeHost::serve(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, GroupSuite::opener(homeDirectory()));
}
