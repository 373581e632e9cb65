#include "host/safari_web_extension_handler.hpp"

#include <algorithm>
#include <string>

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

// A name as an error text quotes it: cut to kQuotedNameLength bytes, not
// inside a UTF-8 sequence.
std::string quotedName(const std::string& name) {
    if (name.size() <= kQuotedNameLength) return "\"" + name + "\"";
    std::size_t cut = kQuotedNameLength;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + name.substr(0, cut) + "\"...";
}

// Why a set message cannot be stored as it is; empty when it can.
std::string refusal(const PlistDictionary& incoming) {
    for (const auto& [key, value] : incoming)
        if (key.find('\0') != std::string::npos)
            return "the setting " + quotedName(key) +
                   " was refused: its name holds a NUL character, which a stored name cannot hold; "
                   "nothing was stored";
    return {};
}

// Whether every boolean of the request reads back as set.
bool stored(const PlistDictionary& incoming, const PreferencesDomain& suite) {
    const auto now = suite.object(kSettingsKey);
    const PlistDictionary* settings = now ? now->dictionaryValue() : nullptr;
    if (!settings) return false;
    return std::all_of(incoming.begin(), incoming.end(), [&](const auto& item) {
        const auto flag = item.second.boolValue();
        if (!flag) return true;
        const PlistValue* value = entry(*settings, item.first.c_str());
        return value && value->boolValue() == flag;
    });
}

PlistDictionary reply(PlistDictionary settings, const std::string& error, const Deliverable& deliverable) {
    if (deliverable && !deliverable(settings)) return {{"error", "the stored settings are too large to send"}};
    PlistDictionary answer{{"settings", PlistValue(std::move(settings))}};
    if (!error.empty()) answer.emplace("error", error);
    return answer;
}

}  // namespace

PlistDictionary handleRequest(const std::optional<PlistValue>& message, PreferencesDomain* suite,
                              const Deliverable& deliverable, bool locked) {
    const PlistDictionary* incoming = settingsToStore(message);
    if (!suite) return reply({}, "the stored settings cannot be opened", deliverable);
    PlistDictionary settings = storedSettings(suite);
    if (!locked)
        return reply(std::move(settings), "the stored settings cannot be locked, so nothing can be stored",
                     deliverable);
    if (!incoming) return reply(std::move(settings), {}, deliverable);
    if (auto why = refusal(*incoming); !why.empty()) return reply(std::move(settings), why, deliverable);

    // Only booleans are stored; other values leave their key as it was,
    // and keys the message does not mention keep their stored values.
    PlistDictionary merged = settings;
    for (const auto& [key, value] : *incoming)
        if (auto flag = value.boolValue()) merged[key] = *flag;
    if (deliverable && !deliverable(merged))
        return reply(std::move(settings),
                     "the settings were refused: with them the reply would be larger than a browser "
                     "accepts; nothing was stored",
                     deliverable);
    // Written back even when nothing changed, so that the stored value is
    // always a dictionary after a set message.
    suite->setObject(kSettingsKey, merged);
    // The suite is asked again: after a failed write it shows what is stored.
    if (!stored(*incoming, *suite))
        return reply(storedSettings(suite), "the settings could not be stored", deliverable);
    return reply(storedSettings(suite), {}, deliverable);
}

}  // namespace floatmere::SafariWebExtensionHandler
