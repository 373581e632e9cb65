#include "host/browser_folders.hpp"

#include <algorithm>
#include <array>

namespace floatmere::stdio::BrowserFolders {

namespace {

using HostManifest::Browser;

// Each Chromium's user data folder with NativeMessagingHosts in it; Arc keeps
// its data one folder deeper and runs on no Linux.
constexpr std::array<BrowserFolder, 7> kBrowsers{{
    {"chrome", "Google Chrome", Browser::chromium, "Library/Application Support/Google/Chrome/NativeMessagingHosts",
     ".config/google-chrome/NativeMessagingHosts"},
    {"chromium", "Chromium", Browser::chromium, "Library/Application Support/Chromium/NativeMessagingHosts",
     ".config/chromium/NativeMessagingHosts"},
    {"edge", "Microsoft Edge", Browser::chromium, "Library/Application Support/Microsoft Edge/NativeMessagingHosts",
     ".config/microsoft-edge/NativeMessagingHosts"},
    {"brave", "Brave", Browser::chromium,
     "Library/Application Support/BraveSoftware/Brave-Browser/NativeMessagingHosts",
     ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts"},
    {"vivaldi", "Vivaldi", Browser::chromium, "Library/Application Support/Vivaldi/NativeMessagingHosts",
     ".config/vivaldi/NativeMessagingHosts"},
    {"arc", "Arc", Browser::chromium, "Library/Application Support/Arc/User Data/NativeMessagingHosts", ""},
    {"firefox", "Firefox", Browser::firefox, "Library/Application Support/Mozilla/NativeMessagingHosts",
     ".mozilla/native-messaging-hosts"},
}};

}  // namespace

std::span<const BrowserFolder> all() { return kBrowsers; }

const BrowserFolder* named(std::string_view name) {
    const auto found = std::ranges::find(kBrowsers, name, &BrowserFolder::name);
    return found == kBrowsers.end() ? nullptr : &*found;
}

std::string_view folder(const BrowserFolder& browser, System system) {
    return system == System::macOS ? browser.macOS : browser.linuxDesktop;
}

}  // namespace floatmere::stdio::BrowserFolders
