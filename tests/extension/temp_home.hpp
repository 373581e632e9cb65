#pragma once
// A fresh home folder under the system's temporary folder, removed with its
// contents when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace floatmere::testing {

class TempHome {
public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "floatmere-ext-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempHome() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string path;
};

}  // namespace floatmere::testing
