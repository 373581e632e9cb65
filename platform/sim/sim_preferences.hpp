#pragma once
// Preferences domains stored as binary property-list files under the
// simulated home, as cfprefsd keeps them: the standard domain in
// Library/Preferences/<bundle id>.plist, an application group's suite in its
// group container. Every write replaces the file atomically.
#include <map>
#include <memory>
#include <string>

#include "app/core/identity.hpp"
#include "app/core/platform.hpp"

namespace floatmere::sim {

// The application whose preferences this desktop keeps, and its group.
inline constexpr const char* kAppBundleIdentifier = Identity::kBundleIdentifier;
inline constexpr const char* kAppGroup = Identity::kAppGroup;

class SimPreferencesDomain final : public PreferencesDomain {
public:
    explicit SimPreferencesDomain(std::string path) : path_(std::move(path)) {}

    std::optional<PlistValue> object(const std::string& key) const override;
    void setObject(const std::string& key, const PlistValue& value) override;
    void removeObject(const std::string& key) override;

    // The whole domain as a dictionary.
    PlistDictionary all() const;
    const std::string& path() const { return path_; }
    int writes() const { return writes_; }

private:
    void store(const PlistDictionary& dict);

    std::string path_;
    int writes_ = 0;
};

class SimPreferences final : public Preferences {
public:
    explicit SimPreferences(std::string home);

    PreferencesDomain& standard() override { return standard_; }
    // An application-group suite by name, as the extension hosts open it;
    // none for a group this application does not belong to.
    std::shared_ptr<PreferencesDomain> suite(const std::string& name);

    SimPreferencesDomain& standardDomain() { return standard_; }
    SimPreferencesDomain& groupDomain();
    // Where a suite's file lives under the home folder.
    static std::string suitePath(const std::string& home, const std::string& name);

private:
    std::string home_;
    SimPreferencesDomain standard_;
    std::map<std::string, std::shared_ptr<SimPreferencesDomain>> suites_;
};

}  // namespace floatmere::sim
