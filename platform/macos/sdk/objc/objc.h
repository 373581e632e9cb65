// The Objective-C runtime's basic types (arm64 macOS: BOOL is bool).
#pragma once

#include <stdbool.h>

typedef bool BOOL;
#define YES __objc_yes
#define NO __objc_no
#define nil nullptr

#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
