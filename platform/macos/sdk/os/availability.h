// The availability macros of Apple's headers (API_AVAILABLE, API_UNAVAILABLE),
// expanding to clang's availability attribute as the SDK's do, so that a use
// of an API newer than the deployment target, outside an @available check,
// is diagnosed. Platforms are written as in the SDK: macos(14.0),
// macosx(10.12), macCatalyst(16.0), ios(13.0), tvos(13.0), watchos(6.0).
#pragma once

#define __API_AVAILABLE_PLATFORM_macos(x) macos, introduced = x
#define __API_AVAILABLE_PLATFORM_macosx(x) macos, introduced = x
#define __API_AVAILABLE_PLATFORM_macCatalyst(x) maccatalyst, introduced = x
#define __API_AVAILABLE_PLATFORM_ios(x) ios, introduced = x
#define __API_AVAILABLE_PLATFORM_tvos(x) tvos, introduced = x
#define __API_AVAILABLE_PLATFORM_watchos(x) watchos, introduced = x

#define __API_UNAVAILABLE_PLATFORM_macos macos, unavailable
#define __API_UNAVAILABLE_PLATFORM_macosx macos, unavailable
#define __API_UNAVAILABLE_PLATFORM_macCatalyst maccatalyst, unavailable
#define __API_UNAVAILABLE_PLATFORM_ios ios, unavailable
#define __API_UNAVAILABLE_PLATFORM_tvos tvos, unavailable
#define __API_UNAVAILABLE_PLATFORM_watchos watchos, unavailable

#define __API_A(p) __attribute__((availability(__API_AVAILABLE_PLATFORM_##p)))
#define __API_U(p) __attribute__((availability(__API_UNAVAILABLE_PLATFORM_##p)))
#define __API_EACH_1(m, a) m(a)
#define __API_EACH_2(m, a, b) m(a) m(b)
#define __API_EACH_3(m, a, b, c) m(a) m(b) m(c)
#define __API_EACH_4(m, a, b, c, d) m(a) m(b) m(c) m(d)
#define __API_EACH_5(m, a, b, c, d, e) m(a) m(b) m(c) m(d) m(e)
#define __API_EACH_PICK(_1, _2, _3, _4, _5, name, ...) name
#define __API_EACH(m, ...) \
    __API_EACH_PICK(__VA_ARGS__, __API_EACH_5, __API_EACH_4, __API_EACH_3, __API_EACH_2, __API_EACH_1)(m, __VA_ARGS__)

#define API_AVAILABLE(...) __API_EACH(__API_A, __VA_ARGS__)
#define API_UNAVAILABLE(...) __API_EACH(__API_U, __VA_ARGS__)
