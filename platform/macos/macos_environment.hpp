#pragma once
// The user's home folder, from NSFileManager.
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacEnvironment final : public Environment {
public:
    std::string homeDirectory() const override;
};

}  // namespace floatmere::macos
