// Security: the running code's own signature (code signing services).
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#pragma clang assume_nonnull begin

// SecBase.h
enum : OSStatus {
    errSecSuccess = 0,
};

// CSCommon.h
typedef struct __SecCode* SecCodeRef;
typedef const struct __SecCode* SecStaticCodeRef;

typedef uint32_t SecCSFlags;
enum : uint32_t {
    kSecCSDefaultFlags = 0,
};

// SecCode.h
enum : uint32_t {
    kSecCSSigningInformation = 1 << 1,
};

extern "C" {
extern const CFStringRef kSecCodeInfoTeamIdentifier;

OSStatus SecCodeCopySelf(SecCSFlags flags, SecCodeRef* _Nonnull __attribute__((cf_returns_retained)) self);
OSStatus SecCodeCopySigningInformation(SecStaticCodeRef code, SecCSFlags flags,
                                       CFDictionaryRef* _Nonnull __attribute__((cf_returns_retained)) information);
}

#pragma clang assume_nonnull end
