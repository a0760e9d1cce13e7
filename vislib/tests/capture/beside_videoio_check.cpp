// A program linked with both this library and OpenCV's videoio, over the
// emulated webcam: videoio's own cameras and writers work through
// cv::VideoCapture and cv::VideoWriter (videoio's internal calls of the
// C functions land in this library first and must reach videoio), while
// cvCreateCameraCapture is this library's.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <filesystem>

#include "capture_holder.h"
#include "emulated_camera.h"

namespace vislib::test {
namespace {

TEST(BesideVideoio, VideoCaptureReadsTheCameraThroughVideoio) {
    EmulatedCameras cameras;
    cv::VideoCapture camera(0, cv::CAP_V4L2);
    ASSERT_TRUE(camera.isOpened());
    EXPECT_EQ(camera.get(cv::CAP_PROP_FRAME_WIDTH), 640);
    int previous = -1;
    for (int i = 0; i < 5; ++i) {
        cv::Mat frame;
        ASSERT_TRUE(camera.read(frame)) << "frame " << i;
        const v4l2_device::PatternReading reading = ReadTopDown(frame);
        EXPECT_TRUE(reading.upright) << "videoio's frames are top-down";
        EXPECT_GT(reading.frameNumber, previous);
        previous = reading.frameNumber;
    }
    camera.release();
    EXPECT_FALSE(camera.isOpened());
}

TEST(BesideVideoio, CreateCameraCaptureIsThisLibrarysBesideAVideoCapture) {
    EmulatedCameras cameras;
    CaptureHolder held(cvCreateCameraCapture(0));
    CvCapture* own = held.get();
    ASSERT_NE(own, nullptr);
    cv::VideoCapture other(1, cv::CAP_V4L2);
    ASSERT_TRUE(other.isOpened());
    for (int previous = -1, i = 0; i < 3; ++i) {
        IplImage* frame = cvQueryFrame(own);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->origin, IPL_ORIGIN_BL) << "this library's frames are bottom-up";
        const int number = ReadFrame(frame).frameNumber;
        EXPECT_GT(number, previous);
        if (i == 0) {
            EXPECT_EQ(number, 0) << "the first frame the camera sent";
        }
        previous = number;
        cv::Mat picture;
        ASSERT_TRUE(other.read(picture));
        EXPECT_EQ(picture.cols, 320);
    }
    own = held.release();
    cvReleaseCapture(&own);
    EXPECT_EQ(own, nullptr);
}

TEST(BesideVideoio, VideoWriterOfImagesWritesThroughVideoio) {
    TempDir dir;
    const cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(20, 40, 200));
    {
        cv::VideoWriter images(dir.file("frame%02d.png"), cv::CAP_IMAGES, 0, 0, picture.size());
        ASSERT_TRUE(images.isOpened());
        for (int i = 0; i < 3; ++i) images.write(picture);
    }
    // A file's ASSERT ends that file only: every file is reported.
    const auto checkFile = [&](const char* name) {
        const cv::Mat written = cv::imread(dir.file(name));
        ASSERT_FALSE(written.empty()) << name;
        EXPECT_EQ(cv::norm(written, picture, cv::NORM_INF), 0) << name;
    };
    for (const char* name : {"frame00.png", "frame01.png", "frame02.png"}) checkFile(name);
}

}  // namespace
}  // namespace vislib::test
