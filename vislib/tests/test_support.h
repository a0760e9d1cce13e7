// Shared test support: a temporary folder per test and the check of errors
// raised through the core's error mechanism.
#pragma once

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <filesystem>
#include <functional>
#include <map>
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

// A tmpfs of a few pages of its own, mounted where the test may mount one (as
// root; CTest runs the tests that use it in a user and mount namespace of
// their own, see CMakeLists.txt; a test run elsewhere without it skips),
// unmounted when the object goes. Fill takes every byte left, so the next
// write of a new page fails with ENOSPC.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    void Fill();
    void Unfill();

private:
    TempDir folder_;
    bool mounted_ = false;
};

// Every entry of a folder by name: its kind, permission bits and content (a
// link's target), to compare a folder before and after.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);

// The test data folder, tests/data of the repository (VISLIB_TESTDATA).
std::filesystem::path TestData();

// Runs the call and checks that it raised the core error with exactly this
// code, function and message.
::testing::AssertionResult RaisesCvError(const std::function<void()>& call, int code,
                                         const std::string& function, const std::string& message);

}  // namespace vislib::test
