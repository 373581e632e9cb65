// CoreGraphics event sources: the input state of the user's session.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef enum CGEventSourceStateID : int32_t {
    kCGEventSourceStatePrivate = -1,
    kCGEventSourceStateCombinedSessionState = 0,
    kCGEventSourceStateHIDSystemState = 1
} CGEventSourceStateID;

typedef enum CGMouseButton : uint32_t {
    kCGMouseButtonLeft = 0,
    kCGMouseButtonRight = 1,
    kCGMouseButtonCenter = 2
} CGMouseButton;

extern "C" {
bool CGEventSourceButtonState(CGEventSourceStateID stateID, CGMouseButton button);
}
