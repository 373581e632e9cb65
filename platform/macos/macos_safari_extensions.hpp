/*
 * Declares the Safari extension service as two requests that return nothing and report through a
 * completion.
 */
#pragma once
// Safari's extension state and preferences (SafariServices).
#include "app/core/platform.hpp"

namespace floatmere::macos {

class MacSafariExtensions final : public SafariExtensions {
public:
    // State and error are separate optionals, so a completion must test before reading either.
    void getState(
        const std::string& identifier,
        std::function<void(std::optional<ExtensionState>, std::optional<std::string> error)> completion) override;
    void showPreferences(const std::string& identifier,
                         std::function<void(std::optional<std::string> error)> completion) override;
};

}  // namespace floatmere::macos
