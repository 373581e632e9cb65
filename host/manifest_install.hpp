#pragma once
// Registers the host with a browser for the current user, and takes the
// registration back: the host manifest, naming this host and the companion
// extension, in the folder where that browser looks for it.
#include <ostream>
#include <string>

#include "host/browser_folders.hpp"

namespace floatmere::stdio::ManifestInstall {

// Writes the manifest for `hostPath` into the browser's folder under `home`
// (making the folders), replacing one that is there. What was written goes to
// `out`, why nothing was to `err`. Returns the exit status: 0, or 1 when the
// browser has no folder on this system or the manifest could not be written.
int install(const BrowserFolders::BrowserFolder& browser, BrowserFolders::System system, const std::string& home,
            const std::string& hostPath, std::ostream& out, std::ostream& err);

// Removes the manifest from the browser's folder under `home`, saying so on
// `out`, also when there was none. Returns 0, or 1 when it could not be
// removed.
int uninstall(const BrowserFolders::BrowserFolder& browser, BrowserFolders::System system, const std::string& home,
              std::ostream& out, std::ostream& err);

}  // namespace floatmere::stdio::ManifestInstall
