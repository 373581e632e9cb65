#include "app/shell/status_menu.hpp"

#include <utility>

namespace floatmere {

StatusMenu::StatusMenu(Application& application, const PermissionGate& permission, Settings& settings, Actions actions)
    : application_(application), permission_(permission), settings_(settings), actions_(std::move(actions)) {}

void StatusMenu::install() {
    item_ = application_.statusItem(kSquareStatusItemLength);
    if (item_ && item_->hasButton()) item_->setButtonImage("pip", "Safari Floatmere");
}

void StatusMenu::apply() {
    if (!item_) return;
    item_->setVisible(settings_.value(Option::showMenuBarIcon));
    // The icon is dimmed while free dragging is off.
    if (item_->hasButton()) item_->setButtonAppearsDisabled(!settings_.value(Option::freeDragging));
    rebuild();
}

void StatusMenu::performAction(const std::string& selector) {
    if (selector == "showSettings")
        actions_.showSettings();
    else if (selector == "toggleEnabled")
        settings_.set(Option::freeDragging, !settings_.value(Option::freeDragging));
    else if (selector == "bringPiPHere")
        actions_.bringPiPHere();
}

bool StatusMenu::validateAction(const std::string& selector) {
    if (selector != "bringPiPHere") return true;
    return permission_.granted() && actions_.hasPiPWindow();
}

void StatusMenu::rebuild() {
    Menu menu;

    // The status line follows the permission as it is now, not the model.
    MenuItem status;
    status.target = this;
    if (permission_.granted()) {
        status.title = "Safari Floatmere is active";
    } else {
        status.title = "Accessibility permission needed…";
        status.action = "showSettings";
    }
    menu.items.push_back(status);
    menu.items.push_back(MenuItem::separatorItem());

    MenuItem freeDragging;
    freeDragging.title = "Free Dragging";
    freeDragging.action = "toggleEnabled";
    freeDragging.target = this;
    freeDragging.on = settings_.value(Option::freeDragging);
    menu.items.push_back(freeDragging);

    MenuItem bringHere;
    bringHere.title = "Bring PiP Here";
    bringHere.action = "bringPiPHere";
    bringHere.target = this;
    menu.items.push_back(bringHere);

    MenuItem settingsItem;
    settingsItem.title = "Settings…";
    settingsItem.action = "showSettings";
    settingsItem.keyEquivalent = ",";
    settingsItem.target = this;
    menu.items.push_back(settingsItem);
    menu.items.push_back(MenuItem::separatorItem());

    // No target: the action goes up the responder chain to the application.
    MenuItem quit;
    quit.title = "Quit Safari Floatmere";
    quit.action = "terminate:";
    quit.keyEquivalent = "q";
    menu.items.push_back(quit);

    item_->setMenu(std::move(menu));
}

}  // namespace floatmere
