#pragma once
// Small services of the simulated system: the home folder, the login item and
// the Safari extension's state.
#include <string>

#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimClock;

class SimEnvironment final : public Environment {
public:
    explicit SimEnvironment(std::string home) : home_(std::move(home)) {}
    std::string homeDirectory() const override { return home_; }

private:
    std::string home_;
};

class SimLoginItem final : public LoginItem {
public:
    LoginItemStatus status() override { return status_; }
    bool registerItem(std::string& error) override;
    bool unregisterItem(std::string& error) override;

    void setStatus(LoginItemStatus s) { status_ = s; }
    bool refuse = false;  // registering and unregistering fail
    int registrations = 0;
    int unregistrations = 0;

private:
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
};

class SimSafariExtensions final : public SafariExtensions {
public:
    enum class Answer { on, off, unknown };
    explicit SimSafariExtensions(SimClock& clock) : clock_(clock) {}

    // Answers 0.1 s after the query, from another thread.
    void getState(const std::string& identifier,
                  std::function<void(std::optional<ExtensionState>, std::optional<std::string>)> completion) override;
    void showPreferences(const std::string& identifier,
                         std::function<void(std::optional<std::string>)> completion) override;

    Answer answer = Answer::off;
    int queries = 0;
    int preferenceRequests = 0;
    std::string lastIdentifier;

private:
    SimClock& clock_;
};

}  // namespace floatmere::sim
