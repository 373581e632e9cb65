#pragma once
// The macOS desktop: one object per service of the seam, handed to the logic
// as a Platform.
#include "app/core/platform.hpp"
#include "platform/macos/macos_accessibility.hpp"
#include "platform/macos/macos_application.hpp"
#include "platform/macos/macos_clock.hpp"
#include "platform/macos/macos_environment.hpp"
#include "platform/macos/macos_events.hpp"
#include "platform/macos/macos_login_item.hpp"
#include "platform/macos/macos_preferences.hpp"
#include "platform/macos/macos_safari_extensions.hpp"
#include "platform/macos/macos_screens.hpp"
#include "platform/macos/macos_window_server.hpp"
#include "platform/macos/macos_workspace.hpp"

namespace floatmere::macos {

class MacPlatform {
public:
    Platform platform();

private:
    // First: the shared application object exists before any status item or window.
    MacApplication application_;
    MacClock clock_;
    MacWorkspace workspace_;
    MacAccessibility accessibility_;
    MacWindowServer windowServer_;
    MacScreens screens_;
    MacEvents events_;
    MacPreferences preferences_;
    MacEnvironment environment_;
    MacLoginItem loginItem_;
    MacSafariExtensions safariExtensions_;
};

}  // namespace floatmere::macos
