// File and camera capture through the C interface: AVIs made by ffmpeg and
// read back frame by frame, properties and seeking, broken and foreign files.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture_holder.h"
#include "test_support.h"
#include "video_frames.h"
#include "vislib.h"

namespace vislib::test {
namespace {

// Plays small AVIs, encoded by the ffmpeg program from frames of known colours, through the C
// capture functions and compares what comes out with the expected picture for each frame number.
// The file cases share one temporary folder, filled before the first of them and deleted after the
// last, and add their own broken files to it. Cases that cover each codec keep their checks in a
// lambda, because gtest's ASSERT returns only from the function it stands in, so the loop goes on
// to the next codec. The null and camera cases at the end need no files and mostly expect null or
// 0.
struct Codec {
    const char* name;
    const char* ffmpegArgs;
    // 0 makes the property test skip its fourcc check, as for the raw row.
    int fourcc;     // what the capture reports
    // The palette's channels are 0 or 255, so even 40 cannot take one colour for another; 0 asks
    // for exact pixels.
    int tolerance;  // per channel, after the codec
};

const Codec kCodecs[] = {
    {"mjpeg", "-c:v mjpeg -q:v 2", CV_FOURCC('M', 'J', 'P', 'G'), 40},
    {"mpeg4", "-c:v mpeg4 -q:v 2", CV_FOURCC('F', 'M', 'P', '4'), 40},
    {"raw", "-c:v rawvideo -pix_fmt bgr24", 0, 0},
};

// The AVIs are made once for the whole suite.
class FileCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        // EXPECT rather than ASSERT: one codec that fails to encode is reported and the others
        // still get their files.
        for (const Codec& codec : kCodecs)
            EXPECT_TRUE(EncodeWithFfmpeg(Avi(codec.name), codec.ffmpegArgs)) << codec.name;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string Avi(const std::string& name) { return dir_->file(name + ".avi"); }
    // A file that cannot be opened gives an empty vector.
    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string Write(const std::string& name, const std::vector<char>& bytes) {
        const std::string path = dir_->file(name);
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is returned. A file already there under that name is replaced.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    static TempDir* dir_;
};
TempDir* FileCaptureTest::dir_ = nullptr;

// Plays the whole capture; checks the end is null and stays null.
int PlayToEnd(CvCapture* capture) {
    // Counts from the current position, not from the start: 0 means that the caller had already
    // read the last frame.
    int frames = 0;
    while (cvQueryFrame(capture)) ++frames;
    // The loop has used up the first null, so this is a second query past the end.
    EXPECT_EQ(cvQueryFrame(capture), nullptr) << "after the end";
    EXPECT_EQ(cvGrabFrame(capture), 0) << "after the end";
    return frames;
}

TEST_F(FileCaptureTest, PlaysEveryFrameBottomUpInOrder) {
    // A codec's ASSERT ends that codec only: every codec is reported.
    const auto checkCodec = [&](const Codec& codec) {
        CaptureHolder held(cvCreateFileCapture(Avi(codec.name).c_str()));
        ASSERT_NE(held, nullptr);
        IplImage* first = nullptr;
        for (int k = 0; k < kVideoFrames; ++k) {
            IplImage* frame = cvQueryFrame(held.get());
            ASSERT_TRUE(IsVideoFrame(frame, k, codec.tolerance));
            // IsVideoFrame allows for the origin when it picks its rows, so it would accept a
            // top-down image as well; the bottom-up layout needs this check of its own. Row 8 of
            // the picture, for instance, is stored row 48 - 1 - 8 = 39.
            EXPECT_EQ(frame->origin, IPL_ORIGIN_BL);
            if (k == 0) first = frame;
            EXPECT_EQ(frame, first) << "one image per capture, reused";
        }
        // All six frames are read by now, so one more would mean that the file plays too many.
        EXPECT_EQ(PlayToEnd(held.get()), 0);
        // The holder gives up the capture so that it is released once only, here, where the
        // caller's pointer can be seen to become null.
        CvCapture* capture = held.release();
        cvReleaseCapture(&capture);
        EXPECT_EQ(capture, nullptr);
    };
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        checkCodec(codec);
    }
}

TEST_F(FileCaptureTest, AnswersItsProperties) {
    // A codec's ASSERT ends that codec only: every codec is reported.
    const auto checkCodec = [&](const Codec& codec) {
        const CaptureHolder held(cvCreateFileCapture(Avi(codec.name).c_str()));
        CvCapture* const capture = held.get();
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FRAME_WIDTH), kVideoWidth);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FRAME_HEIGHT), kVideoHeight);
        // The rate comes from the "-r 10" that EncodeWithFfmpeg passes.
        EXPECT_DOUBLE_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FPS), 10);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FRAME_COUNT), kVideoFrames);
        if (codec.fourcc) {
            EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FOURCC), codec.fourcc);
        }
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_POS_FRAMES), 0);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_POS_MSEC), 0);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_POS_AVI_RATIO), 0);
        cvQueryFrame(capture);
        cvQueryFrame(capture);
        // After two reads the frame position names the next frame, 2, while the time is that of
        // the frame last read: frame 1 at 10 fps is 100 ms. The ratio follows the frame position,
        // 2 / 6.
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_POS_FRAMES), 2);
        EXPECT_NEAR(cvGetCaptureProperty(capture, CV_CAP_PROP_POS_MSEC), 100, 1) << "frame 1 at 10 fps";
        EXPECT_NEAR(cvGetCaptureProperty(capture, CV_CAP_PROP_POS_AVI_RATIO), 2.0 / kVideoFrames, 1e-9);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_BRIGHTNESS), 0) << "unknown reads 0";
        EXPECT_EQ(cvGetCaptureProperty(capture, 1000), 0) << "unknown reads 0";
    };
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        checkCodec(codec);
    }
}

TEST_F(FileCaptureTest, SeeksByFrameAndRatio) {
    // A codec's ASSERT ends that codec only: every codec is reported.
    const auto checkCodec = [&](const Codec& codec) {
        const CaptureHolder held(cvCreateFileCapture(Avi(codec.name).c_str()));
        CvCapture* const capture = held.get();
        ASSERT_NE(capture, nullptr);
        // Positions count from 0, and the next query returns the very frame that was sought.
        EXPECT_NE(cvSetCaptureProperty(capture, CV_CAP_PROP_POS_FRAMES, 4), 0);
        EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), 4, codec.tolerance));
        EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), 5, codec.tolerance));
        // Frames 4 and 5 were the last of the six.
        EXPECT_EQ(PlayToEnd(capture), 0);
        // A seek back leaves the end behind.
        EXPECT_NE(cvSetCaptureProperty(capture, CV_CAP_PROP_POS_FRAMES, 1), 0);
        EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), 1, codec.tolerance));
        EXPECT_NE(cvSetCaptureProperty(capture, CV_CAP_PROP_POS_AVI_RATIO, 0), 0);
        EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), 0, codec.tolerance));
        EXPECT_EQ(cvSetCaptureProperty(capture, CV_CAP_PROP_BRIGHTNESS, 5), 0);
        EXPECT_EQ(cvSetCaptureProperty(capture, CV_CAP_PROP_DIALOG_SOURCE, 0), 0)
            << "no dialogs on a file";
        // Frame 0 was read last, so getting frame 1 shows that the two refused settings did not
        // move the position.
        EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), 1, codec.tolerance));
    };
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        checkCodec(codec);
    }
}

TEST_F(FileCaptureTest, GrabAndRetrieveHandOverOneFrame) {
    CvCapture* capture = cvCreateFileCapture(Avi("mjpeg").c_str());
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(cvRetrieveFrame(capture), nullptr) << "nothing grabbed yet";
    ASSERT_EQ(cvGrabFrame(capture), 1);
    ASSERT_EQ(cvGrabFrame(capture), 1);
    // Each grab moves on by one frame and a retrieve only hands over the latest, so after two
    // grabs frame 0 is skipped and this is frame 1.
    IplImage* frame = cvRetrieveFrame(capture);
    EXPECT_TRUE(IsVideoFrame(frame, 1, 40)) << "the frame grabbed last";
    EXPECT_EQ(cvRetrieveFrame(capture), frame);
    EXPECT_TRUE(IsVideoFrame(cvRetrieveFrame(capture), 1, 40)) << "retrieved again, unchanged";
    cvReleaseCapture(&capture);
}

// Linux keeps one entry per thread in this folder. If it cannot be opened, the iterator starts at
// its end and the count is 0.
size_t ThreadsOfThisProcess() {
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return std::distance(begin(tasks), end(tasks));
}

TEST_F(FileCaptureTest, ReleasingACaptureEndsItsThreads) {
    const auto playSome = [&] {
        CvCapture* capture = cvCreateFileCapture(Avi("mpeg4").c_str());
        ASSERT_NE(capture, nullptr);
        // Stops after three of the six frames, so the release comes with video still left to
        // decode.
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), k, 40));
        cvReleaseCapture(&capture);
    };
    playSome();  // what the process starts once and keeps is started now
    // Taken after a full open and release, so threads that stay for the life of the process are in
    // the baseline.
    const size_t before = ThreadsOfThisProcess();
    playSome();
    // A joined thread leaves the process's list a moment after its join
    // returns: one left running never does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ThreadsOfThisProcess() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

TEST_F(FileCaptureTest, TruncatedFilesPlayWhatTheyHoldThenEnd) {
    const std::vector<char> whole = Bytes(Avi("mjpeg"));
    // Also keeps the step below from being 0, which would loop forever: over 1000 bytes, a 23rd is
    // at least 43.
    ASSERT_GT(whole.size(), 1000u);
    int opened = 0;
    // The first cut leaves an empty file, and no cut reaches the full length.
    for (size_t cut = 0; cut < whole.size(); cut += whole.size() / 23) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string path =
            Write("cut.avi", std::vector<char>(whole.begin(), whole.begin() + long(cut)));
        CvCapture* capture = cvCreateFileCapture(path.c_str());
        // A cut may leave too little to open, so null is accepted here; the count after the loop
        // makes sure that not every cut ended this way.
        if (!capture) continue;
        ++opened;
        // The frame the cut goes through may show in part; those before it whole.
        int frames = 0;
        // Holds the verdict on the frame before, checked only once another frame follows. Only the
        // last frame played may therefore differ: if frame 3 is partial and the file ends, that
        // passes, but if frame 4 still comes, frame 3 is reported.
        bool previousWhole = true;
        while (IplImage* frame = cvQueryFrame(capture)) {
            EXPECT_TRUE(previousWhole) << "frame " << frames - 1;
            previousWhole = IsVideoFrame(frame, frames, 40);
            ++frames;
        }
        EXPECT_LE(frames, kVideoFrames);
        EXPECT_EQ(cvQueryFrame(capture), nullptr);
        cvReleaseCapture(&capture);
    }
    EXPECT_GT(opened, 0) << "the later cuts keep whole frames";
}

// 0xFF 0xD8: the start of each JPEG picture in the AVI's frame chunks.
std::vector<char> WithPicturesSpoilt(std::vector<char> avi) {
    for (size_t i = 0; i + 1 < avi.size(); ++i) {
        // Plain char may be signed, and 0xFF would then compare as -1; the casts prevent that.
        if (static_cast<unsigned char>(avi[i]) == 0xFF && static_cast<unsigned char>(avi[i + 1]) == 0xD8) {
            // The marker itself is overwritten too. The outer scan then walks through the 0x55
            // bytes, which cannot match again, and the file keeps its length.
            for (size_t j = i; j < i + 200 && j < avi.size(); ++j) avi[j] = 0x55;
        }
    }
    return avi;
}

TEST_F(FileCaptureTest, GivesNullForWhatIsNoPlayableVideo) {
    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"missing file", dir_->file("missing.avi")},
        {"text file", Write("notes.avi", {'h', 'e', 'l', 'l', 'o', '\n'})},
        {"empty file", Write("empty.avi", {})},
        {"pictures that do not decode", Write("spoilt.avi", WithPicturesSpoilt(Bytes(Avi("mjpeg"))))},
        {"folder", dir_->path().string()},
        {"empty name", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CvCapture* capture = cvCreateFileCapture(row.path.c_str());
        EXPECT_EQ(capture, nullptr);
        // Covers releasing a null capture, and closes one that was opened against expectation.
        cvReleaseCapture(&capture);
    }
    // Stands apart from the rows because their std::string paths cannot hold a null pointer.
    EXPECT_EQ(cvCreateFileCapture(nullptr), nullptr);
}

TEST(Capture, NullCapturesAreHarmless) {
    EXPECT_EQ(cvQueryFrame(nullptr), nullptr);
    EXPECT_EQ(cvGrabFrame(nullptr), 0);
    EXPECT_EQ(cvRetrieveFrame(nullptr), nullptr);
    EXPECT_EQ(cvGetCaptureProperty(nullptr, CV_CAP_PROP_FPS), 0);
    EXPECT_EQ(cvSetCaptureProperty(nullptr, CV_CAP_PROP_DIALOG_SOURCE, 0), 0);
    // Two different nulls: no pointer to a capture at all, then a pointer to a capture that is
    // null.
    cvReleaseCapture(nullptr);
    CvCapture* none = nullptr;
    cvReleaseCapture(&none);
    EXPECT_EQ(none, nullptr);
}

bool MachineHasVideoDevices() {
    std::error_code error;
    // If /dev cannot be opened the loop has no entries and the answer is false. The rfind at
    // position 0 is a prefix test: "video0" counts, a name with "video" further in does not.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
        if (entry.path().filename().string().rfind("video", 0) == 0) return true;
    return false;
}

TEST(CameraCapture, GivesNullWithoutACamera) {
    // With a device present some of these indices might open, so null could not be expected.
    if (MachineHasVideoDevices()) GTEST_SKIP() << "this machine has video devices";
    for (int index : {-1, 0, 1, CV_CAP_V4L2, CV_CAP_V4L2 + 3}) {
        CvCapture* capture = cvCreateCameraCapture(index);
        EXPECT_EQ(capture, nullptr) << "index " << index;
        cvReleaseCapture(&capture);
    }
}

TEST(CameraCapture, GivesNullForIndicesOfNoVideoDevice) {
    // These must give null on any machine, so nothing is skipped. The temporary holder closes a
    // capture that opens after all.
    for (int index : {-2, 100000, 199 + 10000}) EXPECT_EQ(CaptureHolder(cvCreateCameraCapture(index)).get(), nullptr) << index;
}

}  // namespace
}  // namespace vislib::test
