#include "app/shell/entry_point.hpp"

#include "app/pip/pip_lookup.hpp"
#include "app/settings/settings.hpp"
#include "app/shell/app_delegate.hpp"

namespace floatmere {

int runFloatmere(const Platform& platform) {
    // A process starts with nothing of an earlier run: no own move yet, and
    // the settings model is created afresh on first use from these services.
    lastOwnMove = kDistantPast;
    Settings::useServices(platform);

    Application& application = platform.application;
    const auto delegate = AppDelegate::make(platform, Settings::shared());
    application.setDelegate(delegate.get());
    application.setActivationPolicy(ActivationPolicy::accessory);
    application.run();
    // The application object only refers to the delegate, which ends here.
    application.setDelegate(nullptr);
    return 0;
}

}  // namespace floatmere
