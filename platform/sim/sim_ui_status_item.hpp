#pragma once
// A status-bar item of the simulated desktop: its button's image, dimming and
// visibility, and the menu it opens. It stays in the status bar while the
// application keeps it.
#include <optional>
#include <string>

#include "app/core/platform.hpp"

namespace floatmere::sim {

class SimApplication;

class SimUIStatusItem final : public StatusItem {
public:
    SimUIStatusItem(SimApplication& statusBar, double length);
    ~SimUIStatusItem() override;
    SimUIStatusItem(const SimUIStatusItem&) = delete;
    SimUIStatusItem& operator=(const SimUIStatusItem&) = delete;

    bool hasButton() const override { return true; }
    void setButtonImage(const std::string& symbolName, const std::string& accessibilityDescription) override;
    void setButtonAppearsDisabled(bool disabled) override { appearsDisabled_ = disabled; }
    void setVisible(bool visible) override { visible_ = visible; }
    void setMenu(Menu menu) override;

    double length() const { return length_; }
    bool isVisible() const { return visible_; }
    bool appearsDisabled() const { return appearsDisabled_; }
    const std::optional<std::string>& symbolName() const { return symbolName_; }
    const std::optional<std::string>& accessibilityDescription() const { return description_; }
    const std::optional<Menu>& menu() const { return menu_; }
    int menuSets() const { return menuSets_; }

private:
    SimApplication& statusBar_;
    double length_;
    bool visible_ = true;
    bool appearsDisabled_ = false;
    std::optional<std::string> symbolName_;
    std::optional<std::string> description_;
    std::optional<Menu> menu_;
    int menuSets_ = 0;
};

}  // namespace floatmere::sim
