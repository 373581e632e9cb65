#pragma once
// The application's own login item (ServiceManagement, SMAppService).
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacLoginItem final : public LoginItem {
public:
    LoginItemStatus status() override;
    bool registerItem(std::string& error) override;
    bool unregisterItem(std::string& error) override;
};

}  // namespace floatmere::macos
