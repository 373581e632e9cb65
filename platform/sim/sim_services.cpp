#include "platform/sim/sim_services.hpp"

#include <thread>

#include "platform/sim/sim_clock.hpp"

namespace floatmere::sim {

bool SimLoginItem::registerItem(std::string& error) {
    ++registrations;
    // An item the user switched off in Login Items stays off until they
    // approve it there: registering it again is refused, as on a Mac.
    if (refuse || status_ == LoginItemStatus::requiresApproval) {
        error = "Operation not permitted";
        return false;
    }
    status_ = LoginItemStatus::enabled;
    return true;
}

bool SimLoginItem::unregisterItem(std::string& error) {
    ++unregistrations;
    if (refuse) {
        error = "Operation not permitted";
        return false;
    }
    status_ = LoginItemStatus::notRegistered;
    return true;
}

void SimSafariExtensions::getState(
    const std::string& identifier,
    std::function<void(std::optional<ExtensionState>, std::optional<std::string>)> completion) {
    ++queries;
    lastIdentifier = identifier;
    const Answer a = answer;  // the state at query time
    clock_.after(0.1, [a, completion = std::move(completion)] {
        // The system answers on a thread of its own.
        std::thread([&] {
            if (a == Answer::unknown)
                completion(std::nullopt, std::string("extension not found"));
            else
                completion(ExtensionState{a == Answer::on}, std::nullopt);
        }).join();
    });
}

void SimSafariExtensions::showPreferences(const std::string& identifier,
                                          std::function<void(std::optional<std::string>)> completion) {
    ++preferenceRequests;
    lastIdentifier = identifier;
    if (completion) completion(std::nullopt);
}

}  // namespace floatmere::sim
