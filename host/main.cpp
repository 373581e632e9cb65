// floatmere-extension: the extension host as a browser native-messaging host.
//
//   floatmere-extension [ARGUMENTS...]
//       Serves native messages on standard input and output. Browsers start the
//       host with arguments of their own (the calling origin; the manifest's
//       path and the extension id), which it does not need.
//   floatmere-extension --install BROWSER | --uninstall BROWSER
//       Registers the host with that browser for the current user, or takes
//       the registration back.
//   floatmere-extension --manifest chromium|firefox EXTENSION_ID
//       Prints the browser's host manifest for that extension.
//   floatmere-extension --help | --version
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/core/version.hpp"
#include "host/browser_folders.hpp"
#include "host/executable_path.hpp"
#include "host/group_suite.hpp"
#include "host/host_manifest.hpp"
#include "host/manifest_install.hpp"
#include "host/native_host.hpp"

namespace {

using namespace floatmere::stdio;
using BrowserFolders::System;

#ifdef __APPLE__
constexpr System kSystem = System::macOS;
#else
constexpr System kSystem = System::linuxDesktop;
#endif

// "chrome, chromium, ... or firefox".
std::string browserNames() {
    std::string names;
    const auto browsers = BrowserFolders::all();
    for (std::size_t i = 0; i < browsers.size(); ++i) {
        if (i > 0) names += i + 1 == browsers.size() ? " or " : ", ";
        names += browsers[i].name;
    }
    return names;
}

std::string usage() {
    return "usage: floatmere-extension --install BROWSER     register this host with a browser, for you\n"
           "       floatmere-extension --uninstall BROWSER   take that registration back\n"
           "       floatmere-extension --manifest chromium|firefox EXTENSION_ID\n"
           "       floatmere-extension --help | --version\n"
           "BROWSER is " +
           browserNames() +
           ".\n"
           "Browsers start floatmere-extension themselves and send the Floatmere extension's\n"
           "messages on its standard input; it keeps the extension's settings.\n";
}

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

// The path as a shell takes it back: quoted when it holds anything but
// letters, digits and / . _ -.
std::string shellWord(const std::string& path) {
    if (!path.empty() && path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-") ==
                             std::string::npos)
        return path;
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int printManifest(const std::vector<std::string>& args, const std::string& argv0) {
    if (args.size() != 2) {
        std::cerr << usage();
        return 2;
    }
    const auto browser = HostManifest::browserNamed(args[0]);
    if (!browser) {
        std::cerr << "floatmere-extension: unknown browser (expected chromium or firefox)\n" << usage();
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

int registration(const std::string& option, const std::vector<std::string>& args, const std::string& argv0) {
    if (args.size() != 1) {
        std::cerr << "floatmere-extension: " << option << " needs the browser's name\n" << usage();
        return 2;
    }
    const BrowserFolders::BrowserFolder* browser = BrowserFolders::named(args[0]);
    if (!browser) {
        std::cerr << "floatmere-extension: unknown browser " << args[0] << " (expected " << browserNames() << ")\n";
        return 2;
    }
    const auto home = homeDirectory();
    if (!home || home->empty()) {
        std::cerr << "floatmere-extension: cannot find your home folder (set HOME); nothing was written\n";
        return 1;
    }
    if (option == "--uninstall") return ManifestInstall::uninstall(*browser, kSystem, *home, std::cout, std::cerr);
    const auto path = ExecutablePath::find(argv0);
    if (!path) {
        std::cerr << "floatmere-extension: cannot find the host's own path; nothing was written\n";
        return 1;
    }
    return ManifestInstall::install(*browser, kSystem, *home, *path, std::cout, std::cerr);
}

// Started from a terminal, nobody would ever send a message: say what the
// host is for rather than wait.
int explainToTerminal(const std::string& argv0) {
    const auto path = ExecutablePath::find(argv0);
    std::cerr << "floatmere-extension: browsers start this host and send the Floatmere extension's messages on its\n"
                 "standard input; there is nothing to type here. To let a browser start it, register it once:\n"
                 "  "
              << shellWord(path.value_or("floatmere-extension")) << " --install BROWSER\n"
              << "BROWSER is " << browserNames() << " (see --help).\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string argv0 = argc > 0 ? argv[0] : "";
    const std::string first = args.empty() ? "" : args[0];
    const std::vector<std::string> rest = args.empty() ? args : std::vector<std::string>(args.begin() + 1, args.end());
    if (first == "--help" || first == "-h") {
        std::cout << usage();
        return std::cout.flush() ? 0 : 1;
    }
    if (first == "--version") {
        std::cout << "floatmere-extension " << floatmere::Version::number() << "\n";
        return std::cout.flush() ? 0 : 1;
    }
    if (first == "--manifest") return printManifest(rest, argv0);
    if (first == "--install" || first == "--uninstall") return registration(first, rest, argv0);
    if (::isatty(STDIN_FILENO)) return explainToTerminal(argv0);
    // A browser that goes away closes the pipe: the failed write ends the
    // host, not a signal. Likewise a file-size limit fails the write of the
    // settings (EFBIG), which is answered, instead of killing the host
    // mid-write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return NativeHost::serve(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, GroupSuite::opener(homeDirectory()));
}
