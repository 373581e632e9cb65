#include "extension/safari_web_extension_handler.hpp"

namespace floatmere::SafariWebExtensionHandler {

namespace {

const PlistValue* entry(const PlistDictionary& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

PlistDictionary storedSettings(const PreferencesDomain* suite) {
    if (!suite) return {};
    auto stored = suite->object(kSettingsKey);
    if (!stored) return {};
    // Whatever else sits under the key reads as no settings at all.
    if (const auto* dict = stored->dictionaryValue()) return *dict;
    return {};
}

// The incoming settings of a set message; none for a read.
const PlistDictionary* settingsToStore(const std::optional<PlistValue>& message) {
    const PlistDictionary* fields = message ? message->dictionaryValue() : nullptr;
    if (!fields) return nullptr;
    const PlistValue* type = entry(*fields, "type");
    const std::string* word = type ? type->stringValue() : nullptr;
    if (!word || *word != "set") return nullptr;
    const PlistValue* settings = entry(*fields, "settings");
    return settings ? settings->dictionaryValue() : nullptr;
}

}  // namespace

PlistDictionary handleRequest(const std::optional<PlistValue>& message, PreferencesDomain* suite) {
    PlistDictionary settings = storedSettings(suite);
    if (const PlistDictionary* incoming = settingsToStore(message)) {
        // Only booleans are stored; other values leave their key as it was,
        // and keys the message does not mention keep their stored values.
        for (const auto& [key, value] : *incoming)
            if (auto flag = value.boolValue()) settings[key] = *flag;
        // Written back even when nothing changed, so that the stored value is
        // always a dictionary after a set message.
        if (suite) suite->setObject(kSettingsKey, settings);
    }
    return {{"settings", PlistValue(std::move(settings))}};
}

}  // namespace floatmere::SafariWebExtensionHandler
