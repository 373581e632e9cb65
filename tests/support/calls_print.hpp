#pragma once
// How GoogleTest shows the simulated desktop's count of cross-process calls.
#include <ostream>

#include "platform/sim/sim_desktop.hpp"

namespace floatmere::sim {

inline void PrintTo(const SimDesktop::Calls& c, std::ostream* os) {
    *os << "{reads " << c.accessibilityReads << ", writes " << c.accessibilityWrites << ", registrations "
        << c.observerRegistrations << ", window lists " << c.windowLists << ", registry " << c.runningApplications
        << "}";
}

}  // namespace floatmere::sim
