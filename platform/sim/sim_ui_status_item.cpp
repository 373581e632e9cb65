#include "platform/sim/sim_ui_status_item.hpp"

#include "platform/sim/sim_application.hpp"

namespace floatmere::sim {

SimUIStatusItem::SimUIStatusItem(SimApplication& statusBar, double length) : statusBar_(statusBar), length_(length) {}

SimUIStatusItem::~SimUIStatusItem() { statusBar_.removed(this); }

void SimUIStatusItem::setButtonImage(const std::string& symbolName, const std::string& accessibilityDescription) {
    symbolName_ = symbolName;
    description_ = accessibilityDescription;
}

void SimUIStatusItem::setMenu(Menu menu) {
    menu_ = std::move(menu);
    ++menuSets_;
}

}  // namespace floatmere::sim
