// The window server's window list.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef uint32_t CGWindowID;

typedef uint32_t CGWindowListOption;
enum : uint32_t {
    kCGWindowListOptionOnScreenOnly = (1 << 0),
};

#define kCGNullWindowID ((CGWindowID)0)

extern "C" {
CFArrayRef _Nullable CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow);
}
