// Fuzzes the mapping between JSON and property-list values on any text: the
// streaming reader and the tree conversion must agree, and a converted value
// must come back the same from its own JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/plist_json.hpp"

using namespace floatmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto streamed = PlistJson::parseOmitting(text);

    nlohmann::json tree;
    try {
        tree = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    const auto omitting = PlistJson::fromJson(tree, PlistJson::Invalid::omit);
    if (streamed != omitting.value) std::abort();

    const auto strict = PlistJson::fromJson(tree, PlistJson::Invalid::fail);
    if (!strict.value) return 0;
    const std::string again = PlistJson::toJson(*strict.value).dump();
    if (PlistJson::parseOmitting(again) != strict.value) std::abort();
    return 0;
}
