// The Objective-C runtime's basic types. BOOL is bool where the compiler
// says so (arm64 macOS) and signed char elsewhere (x86_64 macOS), as the
// compiler's __OBJC_BOOL_IS_BOOL tells for the target.
#pragma once

#include <stdbool.h>

#if __OBJC_BOOL_IS_BOOL
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#define YES __objc_yes
#define NO __objc_no
#define nil nullptr

#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
