// The shared library as programs link it: OpenCV's image files and video and
// FFmpeg are not loaded at start, nor for JPEG and GIF files; each loads on
// the first call that needs it, and then works (arguments in integer and
// floating-point registers reach it intact).
#include "common/image_holder.h"
#include "vislib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Scans this process's memory map for a file whose name starts with `library`. The slash pins the
// match to the start of the name while its end stays open, so libavcodec also matches
// /usr/lib/libavcodec.so.58.
bool Loaded(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + library) != std::string::npos) return true;
    return false;
}

// The process id in the name keeps test processes running side by side apart, and the destructor
// clears the folder also when an ASSERT leaves the test early.
struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("vislib_lazy_loading_" + std::to_string(getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
};

// Here x counts bytes, not pixels, and the sum wraps at 256: the last byte, x = 191 and y = 47,
// comes to 808 and is stored as 40.
vislib::ImageHolder Pattern() {
    vislib::ImageHolder image(cvCreateImage(cvSize(64, 48), IPL_DEPTH_8U, 3));
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width * 3; ++x)
            image->imageData[y * image->widthStep + x] = static_cast<char>(x * 3 + y * 5);
    return image;
}

TEST(LazyLoading, HeavyLibrariesLoadOnFirstUseOnly) {
#ifndef VISLIB_LAZY_LIBRARIES
    GTEST_SKIP() << "this build links every library at start";
#endif
    const char* heavy[] = {"libopencv_imgcodecs", "libopencv_videoio", "libavformat", "libavcodec"};
    // Loaded libraries belong to the whole process, so this check has to come before any call that
    // pulls one of them in.
    for (const char* library : heavy) EXPECT_FALSE(Loaded(library)) << library << " at start";

    Folder folder;
    const vislib::ImageHolder pattern = Pattern();
    // A file's ASSERT ends that file only.
    const auto saveAndLoad = [&](const char* name) {
        ASSERT_EQ(cvSaveImage(folder.File(name).c_str(), pattern.get()), 1);
        const vislib::ImageHolder loaded(cvLoadImage(folder.File(name).c_str(), 1));
        ASSERT_NE(loaded, nullptr);
        // Pixels are not compared as for PNG below: JPEG is lossy, and a GIF palette holds at most
        // 256 colours.
        EXPECT_EQ(loaded->width, 64);
    };
    for (const char* name : {"picture.jpg", "picture.gif"}) {
        SCOPED_TRACE(name);
        saveAndLoad(name);
    }
    for (const char* library : heavy) EXPECT_FALSE(Loaded(library)) << library << " after JPEG and GIF";

    ASSERT_EQ(cvSaveImage(folder.File("picture.png").c_str(), pattern.get()), 1);
    EXPECT_TRUE(Loaded("libopencv_imgcodecs"));
    IplImage* png = cvLoadImage(folder.File("picture.png").c_str(), 1);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(cvNorm(png, pattern.get(), CV_C), 0);
    cvReleaseImage(&png);

    const std::string video = folder.File("clip.avi");
    // The rate 12.5 is the floating-point argument of this call; reading it back from the clip
    // below shows that it arrived.
    CvVideoWriter* writer = cvCreateVideoWriter(video.c_str(), CV_FOURCC('M', 'J', 'P', 'G'), 12.5, cvSize(64, 48), 1);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(Loaded("libavformat"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cvWriteFrame(writer, pattern.get()), 1);
    // Releasing the writer completes the file, so it comes before the capture opens it.
    cvReleaseVideoWriter(&writer);
    CvCapture* capture = cvCreateFileCapture(video.c_str());
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(Loaded("libopencv_videoio"));
    EXPECT_DOUBLE_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FPS), 12.5);
    // The frames belong to the capture, so the loop releases none; null ends the count.
    int frames = 0;
    while (cvQueryFrame(capture)) ++frames;
    EXPECT_EQ(frames, 5);
    cvReleaseCapture(&capture);
}

}  // namespace
