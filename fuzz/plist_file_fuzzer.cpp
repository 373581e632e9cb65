// Fuzzes the property-list reader on any bytes, as any program of the user
// can write them into the group's preferences file: a value read is written
// again, as the extension host does after a change, and must read back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/common/plist_file.hpp"
#include "platform/common/plist_json.hpp"

using namespace floatmere;

namespace {

// The value as the extension host sends it: non-finite reals and dates in
// text form, so that NaN compares equal to itself and a date to the
// microsecond.
std::string jsonText(const PlistValue& value) {
    return PlistJson::toJson(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = plistfile::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const auto again = plistfile::parse(plistfile::encodeBinary(*value));
    if (!again || jsonText(*again) != jsonText(*value)) std::abort();
    return 0;
}
