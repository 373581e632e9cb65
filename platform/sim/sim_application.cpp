#include "platform/sim/sim_application.hpp"

namespace floatmere::sim {

int SimApplication::run() {
    if (delegate_) delegate_->applicationDidFinishLaunching();
    return 0;
}
Subscription SimApplication::observeActive(std::function<void(bool)> handler) {
    handler(active_);
    return {};
}
void SimApplication::activateIgnoringOtherApps() { active_ = true; }
void SimApplication::terminate() {}
std::unique_ptr<StatusItem> SimApplication::statusItem(double) { return nullptr; }
std::unique_ptr<Window> SimApplication::windowWithContent(std::shared_ptr<HostedView>) { return nullptr; }

}  // namespace floatmere::sim
