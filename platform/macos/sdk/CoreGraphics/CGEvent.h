// CoreGraphics events: taps, fields, copies and posting.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CGGeometry.h>

#pragma clang assume_nonnull begin

typedef struct __CGEvent* CGEventRef;
typedef struct __CGEventTapProxy* CGEventTapProxy;
typedef uint64_t CGEventMask;

// The backend converts the seam's values, which carry the same numbers; the
// fields the logic reads and the tap locations it uses are named only to
// check that they do.
typedef enum CGEventType : uint32_t {
} CGEventType;
typedef enum CGEventField : uint32_t {
    kCGEventSourceUserData = 42,
    kCGMouseEventWindowUnderMousePointer = 91,
} CGEventField;
typedef enum CGEventTapLocation : uint32_t {
    kCGSessionEventTap = 1,
    kCGAnnotatedSessionEventTap = 2,
} CGEventTapLocation;

typedef enum CGEventTapPlacement : uint32_t {
    kCGHeadInsertEventTap = 0,
} CGEventTapPlacement;

typedef enum CGEventTapOptions : uint32_t {
    kCGEventTapOptionDefault = 0x00000000,
} CGEventTapOptions;

typedef CGEventRef _Nullable (*CGEventTapCallBack)(CGEventTapProxy proxy, CGEventType type, CGEventRef event,
                                                   void* _Nullable userInfo);

extern "C" {
CFMachPortRef _Nullable CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place, CGEventTapOptions options,
                                         CGEventMask eventsOfInterest, CGEventTapCallBack callback,
                                         void* _Nullable userInfo);
void CGEventTapEnable(CFMachPortRef tap, bool enable);

CGEventType CGEventGetType(CGEventRef _Nullable event);
CGPoint CGEventGetLocation(CGEventRef _Nullable event);
int64_t CGEventGetIntegerValueField(CGEventRef _Nullable event, CGEventField field);
void CGEventSetIntegerValueField(CGEventRef _Nullable event, CGEventField field, int64_t value);
CGEventRef _Nullable CGEventCreateCopy(CGEventRef _Nullable event);
void CGEventPost(CGEventTapLocation tap, CGEventRef _Nullable event);
}

#pragma clang assume_nonnull end
