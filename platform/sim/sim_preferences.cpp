/*
 * Keeps each preferences domain in a property list file under the simulated home folder. Nothing
 * is cached: a read loads the whole file, and a change loads it, edits the dictionary and writes
 * it all back, so domain objects on the same path see each other's changes.
 */
#include "platform/sim/sim_preferences.hpp"

#include <filesystem>

#include "lib/plist_file.hpp"

namespace floatmere::sim {

// A file that yields no dictionary reads as an empty one.
PlistDictionary SimPreferencesDomain::all() const {
    auto read = plistfile::read(path_);
    if (auto* dict = read.value.dictionaryValue()) return *dict;
    return {};
}

std::optional<PlistValue> SimPreferencesDomain::object(const std::string& key) const {
    auto dict = all();
    auto it = dict.find(key);
    if (it == dict.end()) return std::nullopt;
    return it->second;
}

// A failure to create the folder is not thrown, and writes_ counts every call, even one that
// removes an absent key.
void SimPreferencesDomain::store(const PlistDictionary& dict) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    plistfile::writeAtomically(path_, dict);
    ++writes_;
}

void SimPreferencesDomain::setObject(const std::string& key, const PlistValue& value) {
    auto dict = all();
    dict[key] = value;
    store(dict);
}

void SimPreferencesDomain::removeObject(const std::string& key) {
    auto dict = all();
    dict.erase(key);
    store(dict);
}

// The path is built from home_ because the argument has been moved from by then, so home_ must be
// declared before standard_.
SimPreferences::SimPreferences(std::string home)
    : home_(std::move(home)), standard_(home_ + "/Library/Preferences/" + kAppBundleIdentifier + ".plist") {}

std::string SimPreferences::suitePath(const std::string& home, const std::string& name) {
    if (name == kAppGroup) return plistfile::groupPreferencesPath(home, name);
    return home + "/Library/Preferences/" + name + ".plist";
}

std::shared_ptr<PreferencesDomain> SimPreferences::suite(const std::string& name) {
    // As NSUserDefaults: no suite for the application's own identifier.
    if (name.empty() || name == kAppBundleIdentifier) return nullptr;
    auto& domain = suites_[name];
    if (!domain) domain = std::make_shared<SimPreferencesDomain>(suitePath(home_, name));
    return domain;
}

// Uses the same map entry as suite(), so both give the same domain object.
SimPreferencesDomain& SimPreferences::groupDomain() {
    auto& domain = suites_[kAppGroup];
    if (!domain) domain = std::make_shared<SimPreferencesDomain>(suitePath(home_, kAppGroup));
    return *domain;
}

}  // namespace floatmere::sim
