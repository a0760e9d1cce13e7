// Shared test support: a temporary folder per test, the check of errors
// raised through the core's error mechanism, and images made for a test.
#pragma once

#include "common/image_holder.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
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

// An image of the given size, channels and depth, its samples as
// cvCreateImage leaves them.
inline ImageHolder MakeImage(int width, int height, int channels, int depth = IPL_DEPTH_8U) {
    return ImageHolder(cvCreateImage(cvSize(width, height), depth, channels));
}

// An 8-bit image whose pixel (x, y) is colour(x, y), given as blue, green,
// red (grey images take the first, four channels add 255).
template <typename Colour>
ImageHolder MakeImage(int width, int height, int channels, Colour colour, int origin = 0) {
    ImageHolder image = MakeImage(width, height, channels);
    image->origin = origin;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<unsigned char*>(image->imageData + y * image->widthStep);
        for (int x = 0; x < width; ++x) {
            const cv::Vec3b bgr = colour(x, y);
            for (int c = 0; c < channels; ++c) row[x * channels + c] = c < 3 ? bgr[c] : 255;
        }
    }
    return image;
}

// A new 8-bit image holding a copy of `pixels`, with the given origin.
inline ImageHolder ImageOf(const cv::Mat& pixels, int origin = IPL_ORIGIN_TL) {
    ImageHolder image = MakeImage(pixels.cols, pixels.rows, pixels.channels());
    cv::Mat view = cv::cvarrToMat(image.get());
    pixels.copyTo(view);
    image->origin = origin;
    return image;
}

// An 8-bit image of uniform noise over 0..255 in every sample, row padding
// included; the same seed gives the same image.
inline ImageHolder NoiseImage(int width, int height, int channels, unsigned seed) {
    ImageHolder image = MakeImage(width, height, channels);
    std::mt19937 random(seed);
    for (int i = 0; i < image->imageSize; ++i) image->imageData[i] = static_cast<char>(random() & 0xFF);
    return image;
}

}  // namespace vislib::test
