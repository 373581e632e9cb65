// The dynamic loader's record of the main executable.
#pragma once

#include <os/availability.h>
#include <stdint.h>

extern "C" {
int _NSGetExecutablePath(char* buf, uint32_t* bufsize) API_AVAILABLE(macos(10.2), ios(2.0));
}
