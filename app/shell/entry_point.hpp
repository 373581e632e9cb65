#pragma once
#include "app/core/platform.hpp"

namespace floatmere {

// The application's entry point: one process's run on the given services.
// Starts the application as an accessory application and runs its main loop;
// returns 0 if that loop ever returns.
int runFloatmere(const Platform& platform);

}  // namespace floatmere
