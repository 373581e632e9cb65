# The Homebrew cask for Floatmere, the install recipe for users of menu-bar
# utilities. scripts/package writes the version and the checksum of the disk
# image it made (signed with a Developer ID, notarised and stapled); until a
# version is packaged the checksum matches nothing and Homebrew refuses the
# download.
#
#   brew tap quenwick/floatmere https://github.com/quenwick/floatmere
#   brew install --cask floatmere
cask "floatmere" do
  version "1.0"
  sha256 "0000000000000000000000000000000000000000000000000000000000000000"

  url "https://github.com/quenwick/floatmere/releases/download/v#{version}/Floatmere-#{version}.dmg"
  name "Floatmere"
  desc "Drag Safari's Picture in Picture window anywhere and keep its place"
  homepage "https://github.com/quenwick/floatmere"

  depends_on macos: :sonoma

  app "Floatmere.app"

  uninstall quit: "com.quenwick.Floatmere"

  zap trash: [
    "~/Library/Application Support/Arc/User Data/NativeMessagingHosts/com.quenwick.floatmere.json",
    "~/Library/Application Support/BraveSoftware/Brave-Browser/NativeMessagingHosts/com.quenwick.floatmere.json",
    "~/Library/Application Support/Chromium/NativeMessagingHosts/com.quenwick.floatmere.json",
    "~/Library/Application Support/Floatmere",
    "~/Library/Application Support/Google/Chrome/NativeMessagingHosts/com.quenwick.floatmere.json",
    "~/Library/Application Support/Microsoft Edge/NativeMessagingHosts/com.quenwick.floatmere.json",
    "~/Library/Application Support/Mozilla/NativeMessagingHosts/com.quenwick.floatmere.json",
    "~/Library/Application Support/Vivaldi/NativeMessagingHosts/com.quenwick.floatmere.json",
    "~/Library/Containers/com.quenwick.Floatmere.Extension",
    "~/Library/Group Containers/QX4TR8WM2K.com.quenwick.Floatmere",
    "~/Library/Logs/Floatmere.log",
    "~/Library/Preferences/com.quenwick.Floatmere.floatmere-extension.plist",
    "~/Library/Preferences/com.quenwick.Floatmere.plist",
  ]

  caveats <<~EOS
    Floatmere asks for the Accessibility permission on its first launch
    (System Settings > Privacy & Security > Accessibility).
    For the Floatmere extension in Chrome, run this once (for another browser
    put chromium, edge, brave, vivaldi, arc or firefox in place of chrome):
      #{appdir}/Floatmere.app/Contents/Helpers/floatmere-extension.app/Contents/MacOS/floatmere-extension --install chrome
    The Safari extension is not in this cask: Safari takes web extensions from
    the App Store. Install "Floatmere for Safari" from the Mac App Store, then
    turn it on in Safari > Settings > Extensions.
  EOS
end
