/*
 * Builds the simulated services as one object and ties together those that do not call each other.
 * Events that pass the stream go to the agent's input, and starts and ends of the agent are told
 * to the workspace. Timed work waits in the queue of the shared clock, so ending the application
 * or destroying the desktop begins by emptying it.
 */
#include "platform/sim/sim_desktop.hpp"

#include <filesystem>

namespace floatmere::sim {

SimDesktop::SimDesktop(const std::string& homeFolder, double start)
    : home(homeFolder),
      clock(start),
      agent(clock),
      workspace(clock),
      accessibility(clock, agent),
      screens(clock),
      windowServer(agent, screens),
      events(clock, agent, accessibility, screens, windowServer),
      preferences(homeFolder),
      environment(homeFolder),
      safariExtensions(clock),
      application(clock, screens),
      agentInput(agent, screens) {
    events.setReceiver([this](const ReceivedEvent& event) { agentInput.receive(event); });
    std::filesystem::create_directories(home + "/Library/Logs");
    std::filesystem::create_directories(home + "/Library/Preferences");
    // The agent runs from the start; it is already there, so no launch is announced.
    workspace.launched(RunningApplication{*agent.pid(), std::string(SimAgent::kBundleIdentifier)});
    clock.runDue();
}

SimDesktop::~SimDesktop() {
    // What a dropped task holds may queue more as it goes.
    while (clock.pendingCount() > 0) clock.cancelAll();
}

Platform SimDesktop::platform() {
    return Platform{clock,       workspace,   accessibility, windowServer,     screens,    events,
                    preferences, environment, loginItem,     safariExtensions, application};
}

// The values fill Calls by position and are all stored as ints, so two in the wrong order would go
// unnoticed by the compiler.
SimDesktop::Calls SimDesktop::calls() const {
    return {accessibility.reads, accessibility.writes, accessibility.registrations, windowServer.queries,
            workspace.queries};
}

std::int32_t SimDesktop::startAgent() {
    // The old process id is read and reported as ended before start() gives the agent a new one.
    if (const auto old = agent.pid()) workspace.terminated(*old);
    const auto pid = agent.start();
    workspace.launched(RunningApplication{pid, std::string(SimAgent::kBundleIdentifier)});
    return pid;
}

void SimDesktop::applicationEnded() {
    clock.cancelAll();
    events.processEnded();
}

void SimDesktop::quitAgent() {
    if (const auto old = agent.pid()) workspace.terminated(*old);
    agent.quit();
}

}  // namespace floatmere::sim
