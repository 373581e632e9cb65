/*
 * Makes up a path in the temporary folder from process id, counter and test name, and deletes
 * whatever is there at both ends of the object's life.
 */
#pragma once
// A fresh, empty home folder for one simulated desktop, removed afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace floatmere::test {

class TempHome {
public:
    TempHome() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "home";
        // Names of parameterised tests contain slashes, which would otherwise split the path into
        // subfolders.
        for (auto& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() /
                ("floatmere-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
        // Only clears the place; creating the folder is left to whoever writes there first.
        std::filesystem::remove_all(path_);
    }
    ~TempHome() {
        std::error_code ignored;
        // The overload with an error code does not throw on a failed removal, as a destructor must
        // not.
        std::filesystem::remove_all(path_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace floatmere::test
