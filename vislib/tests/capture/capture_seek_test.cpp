// Seeking a file capture the ways callers do: by frame, by time and by ratio,
// in an MJPEG AVI and an H.264 MP4. The clip is a ramp (frame k a flat grey
// of level 2k), so the frame a seek lands on can be read off its pixels.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "test_support.h"
#include "vislib.h"

namespace vislib::test {
namespace {

constexpr int kRampFrames = 120;
constexpr int kRampFps = 25;
constexpr int kRampSide = 64;

struct Container {
    const char* name;
    const char* file;
    const char* ffmpegArgs;
};

const Container kContainers[] = {
    {"mjpeg-avi", "ramp.avi", "-c:v mjpeg -q:v 2"},
    {"h264-mp4", "ramp.mp4", "-c:v libx264 -pix_fmt yuv420p -g 30 -crf 10"},
};

bool EncodeRamp(const std::string& path, const std::string& codecArgs) {
    const std::string raw = path + ".grey";
    {
        std::ofstream out(raw, std::ios::binary);
        for (int k = 0; k < kRampFrames; ++k)
            out << std::string(kRampSide * kRampSide, static_cast<char>(2 * k));
    }
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt gray -s " +
                                std::to_string(kRampSide) + "x" + std::to_string(kRampSide) +
                                " -r " + std::to_string(kRampFps) + " -i '" + raw + "' " +
                                codecArgs + " '" + path + "'";
    const bool made = std::system(command.c_str()) == 0;
    std::remove(raw.c_str());
    return made;
}

// Whether the image is ramp frame k: grey 2k at its centre, give or take the
// codec's rounding of one level.
::testing::AssertionResult IsRampFrame(const IplImage* image, int frame) {
    if (!image) return ::testing::AssertionFailure() << "frame " << frame << ": null";
    const auto* centre = reinterpret_cast<const unsigned char*>(image->imageData) +
                         (image->height / 2) * image->widthStep + 3 * (image->width / 2);
    if (std::abs(centre[1] - 2 * frame) <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "grey level: have " << int(centre[1]) << " (frame "
                                         << centre[1] / 2.0 << "), want " << 2 * frame;
}

class CaptureSeekTest : public ::testing::TestWithParam<Container> {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        for (const Container& container : kContainers)
            EXPECT_TRUE(EncodeRamp(dir_->file(container.file), container.ffmpegArgs)) << container.name;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        capture_ = cvCreateFileCapture(dir_->file(GetParam().file).c_str());
        ASSERT_NE(capture_, nullptr);
        ASSERT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_FRAME_COUNT), kRampFrames);
    }
    void TearDown() override { cvReleaseCapture(&capture_); }

    // Where the capture says it is, then the frame the next query gives.
    void ExpectAt(int frame, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_POS_FRAMES), frame);
        EXPECT_NEAR(cvGetCaptureProperty(capture_, CV_CAP_PROP_POS_MSEC), frame * 1000.0 / kRampFps, 1);
        EXPECT_NEAR(cvGetCaptureProperty(capture_, CV_CAP_PROP_POS_AVI_RATIO),
                    double(frame) / kRampFrames, 1e-9);
        EXPECT_TRUE(IsRampFrame(cvQueryFrame(capture_), frame));
    }

    static TempDir* dir_;
    CvCapture* capture_ = nullptr;
};
TempDir* CaptureSeekTest::dir_ = nullptr;

TEST_P(CaptureSeekTest, RatioSeeksToThatFractionOfTheFrames) {
    const struct {
        double ratio;
        int frame;
    } kRows[] = {{0.5, 60}, {0.25, 30}, {0.99, 119}, {0, 0}};
    for (const auto& row : kRows) {
        EXPECT_NE(cvSetCaptureProperty(capture_, CV_CAP_PROP_POS_AVI_RATIO, row.ratio), 0) << "ratio " << row.ratio;
        ExpectAt(row.frame, ("ratio " + std::to_string(row.ratio)).c_str());
    }
}

TEST_P(CaptureSeekTest, AnswersTheNextFramesPlaceRightAfterASeek) {
    ASSERT_NE(cvSetCaptureProperty(capture_, CV_CAP_PROP_POS_MSEC, 2000), 0);
    ExpectAt(50, "POS_MSEC 2000");
    ASSERT_NE(cvSetCaptureProperty(capture_, CV_CAP_PROP_POS_FRAMES, 100), 0);
    ExpectAt(100, "POS_FRAMES 100");
    ASSERT_NE(cvSetCaptureProperty(capture_, CV_CAP_PROP_POS_FRAMES, 10), 0);
    ExpectAt(10, "POS_FRAMES 10, backwards");
    // Reading on keeps the place of the frame read last, as before any seek.
    EXPECT_TRUE(IsRampFrame(cvQueryFrame(capture_), 11));
    EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_POS_FRAMES), 12);
}

TEST_P(CaptureSeekTest, ASeekPastTheEndEndsTheStream) {
    EXPECT_NE(cvSetCaptureProperty(capture_, CV_CAP_PROP_POS_AVI_RATIO, 1.0), 0);
    EXPECT_EQ(cvQueryFrame(capture_), nullptr);
    ASSERT_NE(cvSetCaptureProperty(capture_, CV_CAP_PROP_POS_FRAMES, 3), 0);
    ExpectAt(3, "back from the end");
}

INSTANTIATE_TEST_SUITE_P(Containers, CaptureSeekTest, ::testing::ValuesIn(kContainers),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace vislib::test
