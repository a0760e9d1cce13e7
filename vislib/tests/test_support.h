// Shared test support: a temporary folder per test and the check of errors
// raised through the core's error mechanism.
#pragma once

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <sys/resource.h>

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

// A folder where writes can be made to fail as on a full disk. Where the
// test may mount (as root; CTest runs the tests that use it in a user and
// mount namespace of their own where one can be made, see CMakeLists.txt) it
// is a tmpfs of a few pages of its own, unmounted when the object goes, and
// Fill takes every byte left, so the next write of a new page fails with
// ENOSPC. Where no mount can be made (a chroot or container that refuses
// both) it is a plain folder, and Fill sets the process's file-size limit to
// nothing, so that every write to a file fails with EFBIG (SIGXFSZ ignored)
// until Unfill.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    void Fill();
    void Unfill();

private:
    void LimitFileSizes();
    void RestoreFileSizes();

    TempDir folder_;
    bool mounted_ = false;
    bool limited_ = false;
    struct rlimit savedLimit_ = {};
    void (*savedHandler_)(int) = nullptr;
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
