/*
 * Ties a randomly named directory under the system's temporary folder to an object's lifetime.
 */
#pragma once
// A fresh home folder for one test, removed afterwards.
#include <filesystem>
#include <random>
#include <string>

namespace floatmere::test {

class TempHome {
public:
    TempHome() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("floatmere-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempHome() {
        // With an error code, a failed removal is ignored; an exception leaving the destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy's destructor would remove the folder while the original still uses it.
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string str() const { return path_.string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace floatmere::test
