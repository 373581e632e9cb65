// A fuzz target with a planted fault, for the harness's own test: an input
// that begins with "broken seed" reads past the end of a heap buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr const char kMarker[] = "broken seed";
    if (size < sizeof kMarker - 1 || std::memcmp(data, kMarker, sizeof kMarker - 1) != 0) return 0;
    const auto buffer = std::make_unique<char[]>(size);
    std::memcpy(buffer.get(), data, size);
    return buffer[size];
}
