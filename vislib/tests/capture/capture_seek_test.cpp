// Seeking a file capture the ways callers do: by frame, by time and by ratio,
// in an MJPEG AVI and an H.264 MP4, and mixing grabs, retrieves, property
// reads and seeks while the capture reads ahead. The clip is a ramp (frame k
// a flat grey of level 2k), so the frame a call gives can be read off its pixels.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

// A caller's calls in a row, each answered as if no frame were read ahead:
// q query, g grab, r retrieve, sN a seek to frame N; then, once the next
// frame could have been made ahead, p the place and h the frame handed out
// last looked at again.
struct Calls {
    const char* name;
    const char* calls;
};

// What a capture that reads nothing ahead answers, worked out from the ramp.
class PlainCapture {
public:
    void Grab() {
        grabbed_ = next_ < kRampFrames ? next_++ : -1;
        placeFrame_ = grabbed_;
    }
    void Seek(int frame) {
        next_ = placeFrame_ = frame;
        grabbed_ = -1;
    }
    int grabbed() const { return grabbed_; }  // -1: none to retrieve
    int next() const { return next_; }
    int placeFrame() const { return placeFrame_; }  // the frame whose time is the place's

private:
    int next_ = 0;
    int grabbed_ = -1;
    int placeFrame_ = 0;
};

TEST_P(CaptureSeekTest, MixedCallsAnswerAsIfNothingWereReadAhead) {
    const Calls kRows[] = {
        {"the place while the next frame is made", "q p g p r p r p q p"},
        {"grabs past frames made ahead", "q g g g r q p q g r p"},
        {"a retrieve again, and after a grab alone", "q r r h q g h r q"},
        {"a seek while the next frame is made", "q s50 p q p q s10 q p s0 p q"},
        {"the end reached ahead", "s116 q q q g g r q s3 q p"},
    };
    for (const Calls& row : kRows) {
        SCOPED_TRACE(row.name);
        cvReleaseCapture(&capture_);
        capture_ = cvCreateFileCapture(dir_->file(GetParam().file).c_str());
        ASSERT_NE(capture_, nullptr);
        PlainCapture plain;
        const IplImage* shown = nullptr;
        int shownFrame = -1;
        std::istringstream calls(row.calls);
        for (std::string call; calls >> call;) {
            SCOPED_TRACE(call);
            if (call == "q" || call == "g") plain.Grab();
            if (call == "g") {
                EXPECT_EQ(cvGrabFrame(capture_) != 0, plain.grabbed() >= 0);
            } else if (call == "q" || call == "r") {
                IplImage* frame = call == "q" ? cvQueryFrame(capture_) : cvRetrieveFrame(capture_);
                if (plain.grabbed() < 0) {
                    EXPECT_EQ(frame, nullptr);
                } else {
                    EXPECT_TRUE(IsRampFrame(frame, plain.grabbed()));
                    shown = frame;
                    shownFrame = plain.grabbed();
                }
            } else if (call == "p") {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_EQ(cvGetCaptureProperty(capture_, CV_CAP_PROP_POS_FRAMES), plain.next());
                EXPECT_NEAR(cvGetCaptureProperty(capture_, CV_CAP_PROP_POS_MSEC),
                            plain.placeFrame() * 1000.0 / kRampFps, 1);
            } else if (call == "h") {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_TRUE(IsRampFrame(shown, shownFrame));
            } else if (call[0] == 's') {
                const int frame = std::stoi(call.substr(1));
                EXPECT_NE(cvSetCaptureProperty(capture_, CV_CAP_PROP_POS_FRAMES, frame), 0);
                plain.Seek(frame);
            }
        }
    }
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
