#pragma once
#include "app/core/platform.hpp"
#include "platform/sim/sim_agent.hpp"

namespace floatmere::sim {

// The on-screen window list: the agent's open windows, front to back, at the
// bounds the window server shows them.
class SimWindowServer final : public WindowServer {
public:
    explicit SimWindowServer(const SimAgent& agent) : agent_(agent) {}

    std::optional<PlistValue> copyOnScreenWindowInfo() override;

    bool unavailable = false;  // the window server does not answer
    int queries = 0;

private:
    const SimAgent& agent_;
};

}  // namespace floatmere::sim
