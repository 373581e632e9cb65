#include "app/shell/entry_point.hpp"

#include "app/core/log.hpp"
#include "app/core/permission_gate.hpp"
#include "app/pip/pip_holder.hpp"
#include "app/settings/settings.hpp"
#include "app/shell/app_delegate.hpp"

namespace floatmere {

int runFloatmere(const Platform& platform) {
    // A process starts with nothing of an earlier run: the settings model
    // reads what is stored, and no PiP window has been moved or held yet.
    Log log(platform.clock, platform.environment);
    PiPHolder holder;
    PermissionGate permission(platform.clock, platform.accessibility);
    const auto settings = Settings::make(platform, log);

    Application& application = platform.application;
    const auto delegate = AppDelegate::make(platform, settings, holder, permission, log);
    application.setDelegate(delegate.get());
    application.setActivationPolicy(ActivationPolicy::accessory);
    application.run();
    // The application object only refers to the delegate, which ends here.
    application.setDelegate(nullptr);
    return 0;
}

}  // namespace floatmere
