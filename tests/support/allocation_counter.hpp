#pragma once
// Counts the test program's allocations through the global operator new.
#include <cstddef>

namespace floatmere::test {

std::size_t allocationCount();

}  // namespace floatmere::test
