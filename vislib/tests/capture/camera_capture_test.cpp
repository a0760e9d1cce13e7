// Camera capture through the C interface over the emulated webcam: which
// index opens which camera, the frames (upright once flipped, in order, none
// lost at open, paced by the device), sizes asked for, the properties, a
// second streamer, reopening, damaged frames and unplugging; and the V4L2
// camera's two pixel formats at the device edge.
#include <linux/videodev2.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "capture/camera_device.h"
#include "capture_holder.h"
#include "emulated_camera.h"

namespace vislib::test {
namespace {

constexpr double kYuyv = double(V4L2_PIX_FMT_YUYV);

struct Opened {
    int width, height;
};

Opened SizeOf(CvCapture* capture) {
    return {int(cvGetCaptureProperty(capture, CV_CAP_PROP_FRAME_WIDTH)),
            int(cvGetCaptureProperty(capture, CV_CAP_PROP_FRAME_HEIGHT))};
}

// CPU time of the calling thread, the one that waits for frames (OpenCV's
// conversion workers are not the capture's own).
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class CameraCapture : public ::testing::Test {
protected:
    void TearDown() override { cvReleaseCapture(&capture_); }

    EmulatedCameras cameras_;
    CvCapture* capture_ = nullptr;
};

TEST_F(CameraCapture, EachIndexOpensItsCamera) {
    const struct {
        int index;
        int width;  // 0: no camera
    } rows[] = {{0, 640}, {-1, 640}, {1, 320}, {CV_CAP_V4L2, 640}, {CV_CAP_V4L2 + 1, 320},
                {2, 0},   {99, 0},   {CV_CAP_V4L2 + 2, 0}, {-2, 0}, {100, 0}};
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [](int index, int width) {
        const CaptureHolder held(cvCreateCameraCapture(index));
        CvCapture* const capture = held.get();
        if (width == 0) {
            EXPECT_EQ(capture, nullptr);
            return;
        }
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(SizeOf(capture).width, width);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("index " + std::to_string(row.index));
        checkRow(row.index, row.width);
    }
}

TEST_F(CameraCapture, TheFirstCameraThatAnswersSkipsAbsentBusyAndMetadataNodes) {
    EmulatedCameras::Present("1");
    EXPECT_EQ(cvCreateCameraCapture(0), nullptr);
    capture_ = cvCreateCameraCapture(-1);
    ASSERT_NE(capture_, nullptr);
    EXPECT_EQ(SizeOf(capture_).width, 320) << "the second camera";
    cvReleaseCapture(&capture_);

    EmulatedCameras::Present("0,1");
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    EXPECT_EQ(cvCreateCameraCapture(0), nullptr) << "camera 0 streams to the first capture";
    CvCapture* second = cvCreateCameraCapture(-1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SizeOf(second).width, 320);
    EXPECT_NE(cvQueryFrame(capture_), nullptr);
    EXPECT_NE(cvQueryFrame(second), nullptr);
    cvReleaseCapture(&second);

    // A webcam's second node carries metadata, not pictures.
    EmulatedCameras::Present("0,1:metadata");
    EXPECT_EQ(cvCreateCameraCapture(1), nullptr);
    EXPECT_EQ(cvCreateCameraCapture(-1), nullptr) << "camera 0 is busy, node 1 no camera";
    cvReleaseCapture(&capture_);
    capture_ = cvCreateCameraCapture(-1);
    ASSERT_NE(capture_, nullptr);
    EXPECT_EQ(SizeOf(capture_).width, 640);

    EmulatedCameras::Present("");
    EXPECT_EQ(cvCreateCameraCapture(-1), nullptr);
}

TEST_F(CameraCapture, FramesComeFromTheFirstInOrderBottomUpAndUpright) {
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FRAME_WIDTH), 640);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FRAME_HEIGHT), 480);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FPS), 30);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FOURCC), kYuyv);
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_BRIGHTNESS), 0) << "unknown reads 0";
    // A frame the capture is too slow to take is dropped by the device, as a
    // webcam drops it: numbers only ever grow. The first is the device's first.
    int previous = -1;
    for (int i = 0; i < 10; ++i) {
        IplImage* frame = cvQueryFrame(capture_);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->origin, IPL_ORIGIN_BL);
        EXPECT_EQ(frame->width, 640);
        const v4l2_device::PatternReading reading = ReadFrame(frame);
        EXPECT_TRUE(reading.upright) << "frame " << i;
        if (i == 0) {
            EXPECT_EQ(reading.frameNumber, 0) << "none lost at open";
        }
        EXPECT_GT(reading.frameNumber, previous) << "in order";
        previous = reading.frameNumber;
    }
    ASSERT_EQ(cvGrabFrame(capture_), 1);
    IplImage* retrieved = cvRetrieveFrame(capture_);
    EXPECT_GT(ReadFrame(retrieved).frameNumber, previous);
    EXPECT_EQ(cvRetrieveFrame(capture_), retrieved) << "retrieved again, the same frame";
}

// The device sends frame n of a stream once n + 1 intervals have passed
// since the stream started, which is after the open began: no frame may come
// earlier than that, so 120 frames at 30 fps take at least 4 s. How much
// longer is the machine's load to decide, so the time is not bounded above
// here (bench/camera_bench measures it). A capture that spins while it waits
// shows in the CPU time of its thread, which load does not inflate.
TEST_F(CameraCapture, TheDeviceSetsThePace) {
    constexpr double kFrameSeconds = 1.0 / 30;
    constexpr double kClockSlack = 1e-6;  // the device counts whole nanoseconds an interval
    const auto opening = std::chrono::steady_clock::now();
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    ASSERT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FPS), 30);
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    for (int previous = -1; frames < 120; ++frames) {
        const int number = ReadFrame(cvQueryFrame(capture_)).frameNumber;
        const double sinceOpening = std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count();
        if (number <= previous) break;
        ASSERT_GE(sinceOpening, (number + 1) * kFrameSeconds - kClockSlack) << "frame " << number << " came early";
        previous = number;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    EXPECT_EQ(frames, 120) << "each a new frame, in order";
    EXPECT_LT(cpu, seconds / 2) << "waits in the kernel, not in a loop";
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("cpu_seconds", std::to_string(cpu));
}

TEST_F(CameraCapture, WidthAndHeightBeforeTheFirstFrameAskTheDevice) {
    const struct {
        double width, height;
        int gotWidth, gotHeight;
    } rows[] = {{320, 240, 320, 240}, {300, 200, 320, 240}, {1280, 720, 1280, 720},
                {1, 1, 160, 120},     {9999, 9999, 1280, 720}, {640, 480, 640, 480}};
    // A row's ASSERT ends that row only: every row is reported, each row's
    // capture closed before the next opens.
    const auto checkRow = [&](const auto& row) {
        capture_ = cvCreateCameraCapture(0);
        ASSERT_NE(capture_, nullptr);
        EXPECT_EQ(cvSetCaptureProperty(capture_, CV_CAP_PROP_FRAME_WIDTH, row.width), 1);
        EXPECT_EQ(cvSetCaptureProperty(capture_, CV_CAP_PROP_FRAME_HEIGHT, row.height), 1);
        EXPECT_EQ(SizeOf(capture_).width, row.gotWidth);
        EXPECT_EQ(SizeOf(capture_).height, row.gotHeight);
        IplImage* frame = cvQueryFrame(capture_);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, row.gotWidth);
        EXPECT_EQ(frame->height, row.gotHeight);
        EXPECT_TRUE(ReadFrame(frame).upright);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        checkRow(row);
        cvReleaseCapture(&capture_);
    }
}

TEST_F(CameraCapture, SizesAreNotChangedOnceFramesFlowOrForNonsense) {
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    for (double nonsense : {0.0, -320.0, double(NAN), 1e9})
        EXPECT_EQ(cvSetCaptureProperty(capture_, CV_CAP_PROP_FRAME_WIDTH, nonsense), 0) << nonsense;
    ASSERT_NE(cvQueryFrame(capture_), nullptr);
    EXPECT_EQ(cvSetCaptureProperty(capture_, CV_CAP_PROP_FRAME_WIDTH, 320), 0);
    EXPECT_EQ(cvSetCaptureProperty(capture_, CV_CAP_PROP_FPS, 15), 0);
    EXPECT_EQ(SizeOf(capture_).width, 640);
    EXPECT_EQ(cvQueryFrame(capture_)->width, 640);
}

TEST_F(CameraCapture, ReopensAfterRelease) {
    // A round's ASSERT ends that round only: every round is reported.
    const auto checkRound = [&] {
        capture_ = cvCreateCameraCapture(-1);
        ASSERT_NE(capture_, nullptr);
        EXPECT_EQ(ReadFrame(cvQueryFrame(capture_)).frameNumber, 0) << "a new stream";
        EXPECT_GT(ReadFrame(cvQueryFrame(capture_)).frameNumber, 0);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        checkRound();
        cvReleaseCapture(&capture_);
    }
}

TEST_F(CameraCapture, UnpluggingEndsTheStreamWithNull) {
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    ASSERT_NE(cvQueryFrame(capture_), nullptr);
    cameras_.Unplug(0);
    EXPECT_EQ(cvQueryFrame(capture_), nullptr);
    EXPECT_EQ(cvQueryFrame(capture_), nullptr) << "and stays ended";
    EXPECT_EQ(cvGrabFrame(capture_), 0);
    EXPECT_EQ(cvCreateCameraCapture(0), nullptr) << "an unplugged camera does not open";
    cvReleaseCapture(&capture_);
    EXPECT_EQ(capture_, nullptr);

    cameras_.Replug(0);
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    EXPECT_NE(cvQueryFrame(capture_), nullptr);
}

// A frame the driver marks as damaged is not handed out; a camera that
// sends nothing else ends the stream with null after the frame wait (no
// hang), and frames flow again once it recovers.
TEST_F(CameraCapture, DamagedFramesAreSkipped) {
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    cameras_.DamageOddFrames(0);
    for (int previous = -1, i = 0; i < 6; ++i) {
        IplImage* frame = cvQueryFrame(capture_);
        ASSERT_NE(frame, nullptr) << "frame " << i;
        const v4l2_device::PatternReading reading = ReadFrame(frame);
        EXPECT_TRUE(reading.upright);
        EXPECT_EQ(reading.frameNumber % 2, 0) << "frame " << reading.frameNumber << " came damaged";
        EXPECT_GT(reading.frameNumber, previous);
        previous = reading.frameNumber;
    }
    cameras_.DamageEveryFrame(0);
    EXPECT_EQ(cvQueryFrame(capture_), nullptr);
    cameras_.Repair(0);
    EXPECT_NE(cvQueryFrame(capture_), nullptr);
}

// A webcam that settles its exposure before its first frame opens, and that
// frame is the first handed out; one that never sends a frame is refused
// (after the first frame's wait, not never).
TEST_F(CameraCapture, ASlowCameraOpensAndADeadOneIsRefused) {
    EmulatedCameras::FirstFrameLate(4000);
    capture_ = cvCreateCameraCapture(0);
    ASSERT_NE(capture_, nullptr);
    const v4l2_device::PatternReading first = ReadFrame(cvQueryFrame(capture_));
    EXPECT_TRUE(first.upright);
    EXPECT_EQ(first.frameNumber, 0);
    EXPECT_GT(ReadFrame(cvQueryFrame(capture_)).frameNumber, 0);
    cvReleaseCapture(&capture_);

    EmulatedCameras::FirstFrameLate(0);
    cameras_.DamageEveryFrame(1);
    EXPECT_EQ(cvCreateCameraCapture(1), nullptr);
}

// The device edge itself: each pixel format converts to an upright BGR frame.
TEST(V4l2Camera, ConvertsEachFormatAtEachSize) {
    EmulatedCameras cameras;
    std::unique_ptr<CameraDevice> camera = OpenV4l2Camera(0);
    ASSERT_NE(camera, nullptr);
    const auto formats = camera->PixelFormats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].description, "YUYV 4:2:2");
    EXPECT_EQ(formats[1].description, "Motion-JPEG");
    EXPECT_EQ(formats[1].frameSizes, (std::vector<FrameSize>{{640, 480}, {320, 240}, {160, 120}, {1280, 720}}));
    // A format's ASSERT ends that format and size only: every one is reported.
    const auto checkFormat = [&](const PixelFormat& format, const FrameSize& size) {
        ASSERT_TRUE(camera->ApplyFormat({format.fourcc, size}));
        EXPECT_TRUE(camera->CurrentFormat() == (StreamFormat{format.fourcc, size}));
        for (int previous = -1, i = 0; i < 3; ++i) {
            cv::Mat picture;
            ASSERT_TRUE(camera->Grab());
            ASSERT_TRUE(camera->Retrieve(picture));
            EXPECT_EQ(picture.size(), cv::Size(size.width, size.height));
            const v4l2_device::PatternReading reading = ReadTopDown(picture);
            EXPECT_TRUE(reading.upright);
            EXPECT_GT(reading.frameNumber, previous);
            previous = reading.frameNumber;
            EXPECT_NEAR(reading.brightness, 128, 12);
        }
    };
    for (const PixelFormat& format : formats) {
        for (const FrameSize& size : {FrameSize{160, 120}, FrameSize{640, 480}}) {
            SCOPED_TRACE(format.description + " " + std::to_string(size.width));
            checkFormat(format, size);
        }
    }
    EXPECT_EQ(camera->FramesPerSecond(), 30);
}

}  // namespace
}  // namespace vislib::test
