// Shared test support: a temporary folder per test and the check of errors
// raised through the core's error mechanism.
#pragma once

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace vislib::test {

// A fresh folder under the build tree, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The test data folder, tests/data of the repository (VISLIB_TESTDATA).
std::filesystem::path TestData();

// Runs the call and checks that it raised the core error with exactly this
// code, function and message.
::testing::AssertionResult RaisesCvError(const std::function<void()>& call, int code,
                                         const std::string& function, const std::string& message);

}  // namespace vislib::test
