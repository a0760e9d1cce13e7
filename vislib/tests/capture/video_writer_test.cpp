// The video writer: files read back by the library's capture and by OpenCV's
// own reader, codecs chosen by fourcc, frames of the wrong kind refused.
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "capture_holder.h"
#include "file_bytes.h"
#include "test_support.h"
#include "video_frames.h"
#include "vislib.h"

namespace vislib::test {
namespace {

constexpr int kColourTolerance = 4;  // levels a code may move a colour by
const CvSize kSize = cvSize(kVideoWidth, kVideoHeight);

// Frame k as an image of the given origin, its pixels upright either way.
IplImage* FixtureImage(int frame, int origin) {
    IplImage* image = cvCreateImage(kSize, IPL_DEPTH_8U, 3);
    image->origin = origin;
    cv::Mat pixels = cv::cvarrToMat(image);
    if (origin == IPL_ORIGIN_BL) {
        cv::flip(VideoFrame(frame), pixels, 0);
    } else {
        VideoFrame(frame).copyTo(pixels);
    }
    return image;
}

// The folder's names, which a failure shows in place of its bytes.
std::string Names(const std::map<std::string, std::string>& snapshot) {
    std::string names;
    for (const auto& entry : snapshot) names += entry.first + " ";
    return names;
}

// Writes the fixture frames, even ones bottom-up and odd ones top-down.
bool WriteFixtures(const std::string& path, int fourcc) {
    CvVideoWriter* writer = cvCreateVideoWriter(path.c_str(), fourcc, 10, kSize, 1);
    if (!writer) return false;
    bool written = true;
    for (int k = 0; k < kVideoFrames; ++k) {
        IplImage* image = FixtureImage(k, k % 2 == 0 ? IPL_ORIGIN_BL : IPL_ORIGIN_TL);
        written = cvWriteFrame(writer, image) == 1 && written;
        cvReleaseImage(&image);
    }
    cvReleaseVideoWriter(&writer);
    return written && writer == nullptr;
}

TEST(VideoWriter, StoresFramesUprightReadBackByBothReaders) {
    TempDir dir;
    const std::string path = dir.file("written.avi");
    ASSERT_TRUE(WriteFixtures(path, CV_FOURCC('M', 'J', 'P', 'G')));

    CvCapture* capture = cvCreateFileCapture(path.c_str());
    ASSERT_NE(capture, nullptr);
    for (int k = 0; k < kVideoFrames; ++k) EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), k, kColourTolerance));
    EXPECT_EQ(cvQueryFrame(capture), nullptr);
    cvReleaseCapture(&capture);

    // OpenCV's own reader gives top-down pictures: the band must be at the top.
    cv::VideoCapture independent(path, cv::CAP_FFMPEG);
    cv::Mat picture;
    for (int k = 0; k < kVideoFrames; ++k) {
        ASSERT_TRUE(independent.read(picture)) << "frame " << k;
        IplImage header = cvIplImage(picture);
        EXPECT_TRUE(IsVideoFrame(&header, k, kColourTolerance));
    }
    EXPECT_FALSE(independent.read(picture));
}

TEST(VideoWriter, WritesTheCodecItIsGiven) {
    const struct {
        const char* name;
        int fourcc;
        int stored;
    } rows[] = {
        {"MJPG", CV_FOURCC('M', 'J', 'P', 'G'), CV_FOURCC('M', 'J', 'P', 'G')},
        {"prompt", CV_FOURCC_PROMPT, CV_FOURCC('M', 'J', 'P', 'G')},
        {"default", CV_FOURCC_DEFAULT, CV_FOURCC('M', 'J', 'P', 'G')},
        {"FMP4", CV_FOURCC('F', 'M', 'P', '4'), CV_FOURCC('F', 'M', 'P', '4')},
        {"XVID", CV_FOURCC('X', 'V', 'I', 'D'), CV_FOURCC('X', 'V', 'I', 'D')},
        // The encoder's tag for the variant it writes (RGB), not the caller's (RGBA).
        {"ULRA", CV_FOURCC('U', 'L', 'R', 'A'), CV_FOURCC('U', 'L', 'R', 'G')},
    };
    TempDir dir;
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const auto& row) {
        const std::string path = dir.file(std::string(row.name) + ".avi");
        ASSERT_TRUE(WriteFixtures(path, row.fourcc));
        const CaptureHolder held(cvCreateFileCapture(path.c_str()));
        CvCapture* const capture = held.get();
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FOURCC), row.stored);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FRAME_COUNT), kVideoFrames);
        EXPECT_DOUBLE_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FPS), 10);
        EXPECT_TRUE(IsVideoFrame(cvQueryFrame(capture), 0, kColourTolerance));
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

TEST(VideoWriter, RefusesFramesItCannotWrite) {
    TempDir dir;
    CvVideoWriter* writer =
        cvCreateVideoWriter(dir.file("refuse.avi").c_str(), CV_FOURCC_DEFAULT, 10, kSize, 1);
    ASSERT_NE(writer, nullptr);
    IplImage* wide = cvCreateImage(cvSize(kVideoWidth + 16, kVideoHeight), IPL_DEPTH_8U, 3);
    IplImage* deep = cvCreateImage(kSize, IPL_DEPTH_16U, 3);
    IplImage* twoChannel = cvCreateImage(kSize, IPL_DEPTH_8U, 2);
    cvZero(wide);
    cvZero(deep);
    cvZero(twoChannel);
    EXPECT_EQ(cvWriteFrame(writer, wide), 0) << "wrong size";
    EXPECT_EQ(cvWriteFrame(writer, deep), 0) << "16-bit";
    EXPECT_EQ(cvWriteFrame(writer, twoChannel), 0) << "two channels";
    EXPECT_EQ(cvWriteFrame(writer, nullptr), 0);
    EXPECT_EQ(cvWriteFrame(nullptr, wide), 0);
    cvReleaseImage(&wide);
    cvReleaseImage(&deep);
    cvReleaseImage(&twoChannel);
    cvReleaseVideoWriter(&writer);
    EXPECT_EQ(writer, nullptr);
    cvReleaseVideoWriter(&writer);
    cvReleaseVideoWriter(nullptr);
}

TEST(VideoWriter, TakesGreyFramesInColourAndGreyFiles) {
    TempDir dir;
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](int isColor) {
        const std::string path = dir.file("grey" + std::to_string(isColor) + ".avi");
        CvVideoWriter* writer = cvCreateVideoWriter(path.c_str(), CV_FOURCC_DEFAULT, 10, kSize, isColor);
        ASSERT_NE(writer, nullptr);
        IplImage* grey = cvCreateImage(kSize, IPL_DEPTH_8U, 1);
        cvSet(grey, cvScalarAll(200));
        grey->origin = IPL_ORIGIN_BL;
        IplImage* colour = FixtureImage(0, IPL_ORIGIN_TL);
        EXPECT_EQ(cvWriteFrame(writer, grey), 1);
        EXPECT_EQ(cvWriteFrame(writer, colour), 1);
        cvReleaseImage(&grey);
        cvReleaseImage(&colour);
        cvReleaseVideoWriter(&writer);

        const CaptureHolder held(cvCreateFileCapture(path.c_str()));
        CvCapture* const capture = held.get();
        ASSERT_NE(capture, nullptr);
        IplImage* frame = cvQueryFrame(capture);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(NearColour(UprightPixel(frame, 10, 10), {200, 200, 200}, kColourTolerance));
        EXPECT_NE(cvQueryFrame(capture), nullptr);
        EXPECT_EQ(cvQueryFrame(capture), nullptr);
    };
    for (int isColor : {1, 0}) {
        SCOPED_TRACE("is_color " + std::to_string(isColor));
        checkRow(isColor);
    }
}

// 30 pixels of 3 bytes: rows of 90 bytes padded to 92 in the image, on both
// the way in and the way out.
TEST(VideoWriter, WritesAndReadsRowsWithPadding) {
    TempDir dir;
    const std::string path = dir.file("padded.avi");
    const CvSize size = cvSize(30, 20);
    CvVideoWriter* writer = cvCreateVideoWriter(path.c_str(), CV_FOURCC_DEFAULT, 10, size, 1);
    ASSERT_NE(writer, nullptr);
    IplImage* image = cvCreateImage(size, IPL_DEPTH_8U, 3);
    ASSERT_EQ(image->widthStep, 92);
    image->origin = IPL_ORIGIN_BL;
    cvSet(image, cvScalar(255, 0, 0));
    cvSetImageROI(image, cvRect(0, 0, 30, 10));  // stored bottom-up: the lower half on screen
    cvSet(image, cvScalar(0, 0, 255));
    cvResetImageROI(image);
    EXPECT_EQ(cvWriteFrame(writer, image), 1);
    EXPECT_EQ(cvWriteFrame(writer, image), 1);
    cvReleaseImage(&image);
    cvReleaseVideoWriter(&writer);

    const CaptureHolder held(cvCreateFileCapture(path.c_str()));
    CvCapture* const capture = held.get();
    ASSERT_NE(capture, nullptr);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        IplImage* frame = cvQueryFrame(capture);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->width, 30);
        EXPECT_EQ(frame->origin, IPL_ORIGIN_BL);
        for (int x : {1, 28}) {
            EXPECT_TRUE(NearColour(UprightPixel(frame, x, 3), {255, 0, 0}, kColourTolerance)) << "x " << x;
            EXPECT_TRUE(NearColour(UprightPixel(frame, x, 16), {0, 0, 255}, kColourTolerance)) << "x " << x;
        }
    }
    EXPECT_EQ(cvQueryFrame(capture), nullptr);
}

// A name with a frame-number pattern is an image sequence: one file a frame,
// named by the pattern, and nothing else in the folder.
TEST(VideoWriter, WritesAnImageSequenceByItsPattern) {
    TempDir dir;
    CvVideoWriter* writer =
        cvCreateVideoWriter(dir.file("frame%03d.png").c_str(), CV_FOURCC_DEFAULT, 10, kSize, 1);
    ASSERT_NE(writer, nullptr);
    for (int k = 0; k < 2; ++k) {
        IplImage* image = FixtureImage(k, IPL_ORIGIN_BL);
        EXPECT_EQ(cvWriteFrame(writer, image), 1);
        cvReleaseImage(&image);
    }
    cvReleaseVideoWriter(&writer);
    EXPECT_EQ(Names(FolderSnapshot(dir.path())), "frame001.png frame002.png ");
    for (int k = 0; k < 2; ++k) {
        IplImage* image = cvLoadImage(dir.file("frame00" + std::to_string(k + 1) + ".png").c_str());
        EXPECT_TRUE(IsVideoFrame(image, k, kColourTolerance));
        cvReleaseImage(&image);
    }
}

TEST(VideoWriter, GivesNullWhenItCannotOpen) {
    TempDir dir;
    const struct {
        const char* name;
        std::string path;
        int fourcc;
        CvSize size;
    } rows[] = {
        {"missing folder", dir.file("no/such/folder.avi"), CV_FOURCC_DEFAULT, kSize},
        {"empty name", "", CV_FOURCC_DEFAULT, kSize},
        {"zero width", dir.file("b.avi"), CV_FOURCC_DEFAULT, cvSize(0, 48)},
        {"negative height", dir.file("c.avi"), CV_FOURCC_DEFAULT, cvSize(64, -1)},
        {"unknown code", dir.file("d.avi"), CV_FOURCC('N', 'O', 'N', 'E'), kSize},
        {"a QuickTime-only code in AVI", dir.file("e.avi"), CV_FOURCC('a', 'p', 'c', 'h'), kSize},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CvVideoWriter* writer = cvCreateVideoWriter(row.path.c_str(), row.fourcc, 10, row.size, 1);
        EXPECT_EQ(writer, nullptr);
        cvReleaseVideoWriter(&writer);
    }
    EXPECT_EQ(cvCreateVideoWriter(nullptr, CV_FOURCC_DEFAULT, 10, kSize, 1), nullptr);
}

// ---- Colours ----------------------------------------------------------------------

// Full black, full white, the saturated primaries and secondaries, mid grey.
const cv::Vec3b kTrueColours[] = {{0, 0, 0},     {255, 255, 255}, {0, 0, 255},   {0, 255, 0},    {255, 0, 0},
                                  {0, 255, 255}, {255, 255, 0},   {255, 0, 255}, {128, 128, 128}};

// The centre pixel of every frame the ffmpeg program decodes from the file,
// as BGR, one decoded frame for each stored.
std::vector<cv::Vec3b> CentresDecodedByFfmpeg(const std::string& path) {
    const std::string command = "ffmpeg -nostdin -v error -i '" + path +
                                "' -fps_mode passthrough -f rawvideo -pix_fmt bgr24 -";
    std::vector<cv::Vec3b> centres;
    FILE* decoded = popen(command.c_str(), "r");
    if (!decoded) return centres;
    std::vector<unsigned char> frame(static_cast<size_t>(kVideoWidth) * kVideoHeight * 3);
    while (std::fread(frame.data(), 1, frame.size(), decoded) == frame.size()) {
        const unsigned char* centre = frame.data() + (kVideoHeight / 2 * kVideoWidth + kVideoWidth / 2) * 3;
        centres.emplace_back(centre[0], centre[1], centre[2]);
    }
    pclose(decoded);
    return centres;
}

// One frame of each colour, written in every kind of code the writer maps (Motion
// JPEG and its other names, which hold full-range samples; MPEG-1, MPEG-2 and
// MPEG-4 and the other limited-range YUV codes; 4:2:2 and lossless ones), reads
// back as that colour within a few levels, with the library's capture and with
// ffmpeg.
TEST(VideoWriter, StoresTheColoursItIsGivenInEveryCode) {
    const struct {
        const char* name;
        int fourcc;
    } rows[] = {
        {"MJPG", CV_FOURCC('M', 'J', 'P', 'G')}, {"prompt", CV_FOURCC_PROMPT},
        {"LJPG", CV_FOURCC('L', 'J', 'P', 'G')}, {"AMVF", CV_FOURCC('A', 'M', 'V', 'F')},
        {"XVID", CV_FOURCC('X', 'V', 'I', 'D')}, {"DIVX", CV_FOURCC('D', 'I', 'V', 'X')},
        {"FMP4", CV_FOURCC('F', 'M', 'P', '4')}, {"PIM1", CV_FOURCC('P', 'I', 'M', '1')},
        {"mpg2", CV_FOURCC('m', 'p', 'g', '2')}, {"WMV2", CV_FOURCC('W', 'M', 'V', '2')},
        {"HFYU", CV_FOURCC('H', 'F', 'Y', 'U')}, {"FFV1", CV_FOURCC('F', 'F', 'V', '1')},
        {"ULRA", CV_FOURCC('U', 'L', 'R', 'A')},
    };
    TempDir dir;
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const auto& row) {
        const std::string path = dir.file(std::string(row.name) + ".avi");
        CvVideoWriter* writer = cvCreateVideoWriter(path.c_str(), row.fourcc, 25, kSize, 1);
        ASSERT_NE(writer, nullptr);
        IplImage* image = cvCreateImage(kSize, IPL_DEPTH_8U, 3);
        for (const cv::Vec3b& colour : kTrueColours) {
            cvSet(image, cvScalar(colour[0], colour[1], colour[2]));
            EXPECT_EQ(cvWriteFrame(writer, image), 1);
        }
        cvReleaseImage(&image);
        cvReleaseVideoWriter(&writer);

        const CaptureHolder held(cvCreateFileCapture(path.c_str()));
        CvCapture* const capture = held.get();
        ASSERT_NE(capture, nullptr);
        const std::vector<cv::Vec3b> byFfmpeg = CentresDecodedByFfmpeg(path);
        ASSERT_EQ(byFfmpeg.size(), std::size(kTrueColours));
        for (size_t k = 0; k < std::size(kTrueColours); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            const IplImage* frame = cvQueryFrame(capture);
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(NearColour(UprightPixel(frame, kVideoWidth / 2, kVideoHeight / 2), kTrueColours[k],
                                   kColourTolerance))
                << "the library's capture";
            EXPECT_TRUE(NearColour(byFfmpeg[k], kTrueColours[k], kColourTolerance)) << "ffmpeg";
        }
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

// The file says which range its samples use, where its codec or container
// stores it: full in Motion JPEG, limited ("tv") in MPEG-4 in Matroska.
TEST(VideoWriter, TagsTheFileWithTheRangeItHolds) {
    const struct {
        const char* file;
        int fourcc;
        const char* range;  // as ffprobe names it
    } rows[] = {
        {"mjpeg.avi", CV_FOURCC('M', 'J', 'P', 'G'), "pc"},
        {"mjpeg.mkv", CV_FOURCC('M', 'J', 'P', 'G'), "pc"},
        {"mpeg4.mkv", CV_FOURCC('F', 'M', 'P', '4'), "tv"},
    };
    TempDir dir;
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const auto& row) {
        const std::string path = dir.file(row.file);
        ASSERT_TRUE(WriteFixtures(path, row.fourcc));
        const std::string command =
            "ffprobe -v error -select_streams v -show_entries stream=color_range -of csv=p=0 '" + path + "'";
        FILE* probe = popen(command.c_str(), "r");
        ASSERT_NE(probe, nullptr);
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, probe) != nullptr;
        pclose(probe);
        ASSERT_TRUE(read);
        EXPECT_EQ(std::string(line), std::string(row.range) + "\n");
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        checkRow(row);
    }
}

// A rate is taken when the file stores it: from a frame an hour to 65535 a
// second, and no faster than the container's clock counts (AVI's and
// Matroska's: 1000 ticks a second). Each rate taken reads back as written.
TEST(VideoWriter, TakesTheRatesItsContainerStores) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* extension;
        double fps;
        bool taken;
    } rows[] = {
        {"avi", 1.0 / 3600, true},  {"avi", 1.0 / 3601, false}, {"avi", 30000.0 / 1001, true},
        {"avi", 1000, true},        {"avi", 1000.5, false},     {"mkv", 1000, true},
        {"mkv", 1001, false},       {"mp4", 1000.5, true},      {"mp4", 65535, true},
        {"mp4", 65536, false},      {"avi", 1e9, false},        {"mp4", 1e9, false},
        {"avi", 0, false},          {"avi", -25, false},        {"avi", kNaN, false},
        {"avi", kInfinity, false},
    };
    TempDir dir;
    IplImage* image = FixtureImage(0, IPL_ORIGIN_TL);
    // A row's ASSERT ends that row only: every row is reported, its writer
    // and capture closed by their holders.
    const auto checkRow = [&](const auto& row) {
        const std::string path = dir.file(std::string("rate.") + row.extension);
        std::filesystem::remove(path);
        VideoWriterHolder writer(cvCreateVideoWriter(path.c_str(), CV_FOURCC_DEFAULT, row.fps, kSize, 1));
        ASSERT_EQ(writer != nullptr, row.taken);
        if (!writer) {
            EXPECT_FALSE(std::filesystem::exists(path));
            return;
        }
        for (int k = 0; k < 3; ++k) EXPECT_EQ(cvWriteFrame(writer.get(), image), 1);
        writer.reset();
        const CaptureHolder held(cvCreateFileCapture(path.c_str()));
        CvCapture* const capture = held.get();
        ASSERT_NE(capture, nullptr);
        EXPECT_NEAR(cvGetCaptureProperty(capture, CV_CAP_PROP_FPS), row.fps, row.fps * 1e-4);
        EXPECT_EQ(cvGetCaptureProperty(capture, CV_CAP_PROP_FRAME_COUNT), 3);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.extension) + " at " + std::to_string(row.fps) + " fps");
        checkRow(row);
    }
    cvReleaseImage(&image);
}

// ---- FFmpeg's log ------------------------------------------------------------------

// Frames of 8 x 8 blocks in random primary colours, which MPEG-1's encoder
// warns about (coefficients clipped) at the writer's quantiser.
IplImage* SharpBlocks(int seed) {
    IplImage* image = cvCreateImage(kSize, IPL_DEPTH_8U, 3);
    cv::Mat pixels = cv::cvarrToMat(image);
    cv::RNG random(static_cast<uint64_t>(seed) + 1);
    for (int y = 0; y < pixels.rows; y += 8)
        for (int x = 0; x < pixels.cols; x += 8)
            pixels(cv::Rect(x, y, 8, 8)).setTo(cv::Scalar(255 * random.uniform(0, 2), 255 * random.uniform(0, 2),
                                                          255 * random.uniform(0, 2)));
    return image;
}

// Run alone in a process of its own by the test below, which reads its
// stderr: a rate MPEG-1 refuses, 60 frames that its encoder warns about, then
// HEVC, whose encoder (x265) prints through a log of its own.
TEST(VideoWriterAlone, DISABLED_WritesWhatFfmpegWarnsAbout) {
    TempDir dir;
    const int mpeg1 = CV_FOURCC('P', 'I', 'M', '1');
    EXPECT_EQ(cvCreateVideoWriter(dir.file("refused.avi").c_str(), mpeg1, 10, kSize, 1), nullptr);
    CvVideoWriter* writer = cvCreateVideoWriter(dir.file("blocks.avi").c_str(), mpeg1, 25, kSize, 1);
    ASSERT_NE(writer, nullptr);
    for (int k = 0; k < 60; ++k) {
        IplImage* image = SharpBlocks(k);
        EXPECT_EQ(cvWriteFrame(writer, image), 1);
        cvReleaseImage(&image);
    }
    cvReleaseVideoWriter(&writer);

    writer = cvCreateVideoWriter(dir.file("hevc.mkv").c_str(), CV_FOURCC('h', 'e', 'v', '1'), 25, kSize, 1);
    ASSERT_NE(writer, nullptr);
    IplImage* image = SharpBlocks(0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cvWriteFrame(writer, image), 1);
    cvReleaseImage(&image);
    cvReleaseVideoWriter(&writer);
}

// The same for the file capture alone: a Motion-JPEG file (made by OpenCV's
// own writer) damaged a third of the way in, which FFmpeg's AVI reader
// complains about, read to its end.
TEST(VideoWriterAlone, DISABLED_ReadsADamagedFile) {
    TempDir dir;
    const std::string path = dir.file("damaged.avi");
    {
        cv::VideoWriter made(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                             cv::Size(kVideoWidth, kVideoHeight));
        ASSERT_TRUE(made.isOpened());
        for (int k = 0; k < kVideoFrames; ++k) made.write(VideoFrame(k));
    }
    std::vector<unsigned char> bytes = ReadBytes(path);
    for (size_t k = bytes.size() / 3; k < bytes.size() / 3 + 3000 && k < bytes.size(); k += 7) bytes[k] = 0x55;
    WriteBytes(path, bytes);
    CvCapture* capture = cvCreateFileCapture(path.c_str());
    while (capture && cvQueryFrame(capture)) {
    }
    cvReleaseCapture(&capture);
}

// This program again, running only the test named, with VISLIB_FFMPEG_LOG set
// to `log` (unset when null): its exit status and what it wrote on stderr.
std::pair<int, std::string> RunAlone(const std::string& test, const char* log, const TempDir& dir) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("VISLIB_FFMPEG_LOG=", 0) != 0) environment.emplace_back(*entry);
    if (log) environment.push_back(std::string("VISLIB_FFMPEG_LOG=") + log);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};

    const std::string errors = dir.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "cannot start " + program};
    int status = 0;
    waitpid(child, &status, 0);
    std::ostringstream text;
    text << std::ifstream(errors).rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// FFmpeg's messages reach stderr only when VISLIB_FFMPEG_LOG asks for them,
// from the writer in a process that opened no capture and from the file
// capture; the refused rate comes back as null either way.
TEST(VideoWriter, PrintsNothingOfFfmpegsUnlessAsked) {
    const struct {
        const char* test;
        const char* log;
        const char* printed;  // a piece of what is printed; null: nothing
    } rows[] = {
        {"WritesWhatFfmpegWarnsAbout", nullptr, nullptr}, {"WritesWhatFfmpegWarnsAbout", "", nullptr},
        {"WritesWhatFfmpegWarnsAbout", "0", nullptr},     {"WritesWhatFfmpegWarnsAbout", "info", "clipping"},
        {"WritesWhatFfmpegWarnsAbout", "1", "10/1 fps"},  {"WritesWhatFfmpegWarnsAbout", "info", "x265 [info]"},
        {"ReadsADamagedFile", nullptr, nullptr},
        {"ReadsADamagedFile", "info", "[avi @"},
    };
    TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.test) + ", VISLIB_FFMPEG_LOG=" + (row.log ? row.log : "(unset)"));
        const auto [status, errors] = RunAlone(std::string("VideoWriterAlone.DISABLED_") + row.test, row.log, dir);
        EXPECT_EQ(status, 0) << errors;
        if (row.printed) {
            EXPECT_NE(errors.find(row.printed), std::string::npos) << errors;
        } else {
            EXPECT_EQ(errors, "");
        }
    }
}

// ---- Frames that cannot be stored -------------------------------------------------

// Writes a frame of noise: its Motion-JPEG bytes fill several pages, more
// than any page a file has left.
int WriteNoise(CvVideoWriter* writer, CvSize size, int seed) {
    return cvWriteFrame(writer, NoiseImage(size.width, size.height, 3, static_cast<unsigned>(seed)).get());
}

// A disk that fills while frames are written: each frame gives 1 while it
// fits, 0 from the first that does not and for every later one (also once
// there is room again: that frame is missing). The release leaves the folder
// as it was: an existing file of that name keeps its bytes and no file is
// left beside it. With room, the same video is written and replaces it.
TEST(VideoWriter, FullDiskGivesZeroFromTheFrameThatDidNotFitAndKeepsTheFolder) {
    SmallDisk disk(2 << 20);
    const CvSize size = cvSize(160, 120);
    const std::string path = disk.file("video.avi");
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](bool existing) {
        if (existing) WriteBytes(path, {'o', 'l', 'd'});
        const auto before = FolderSnapshot(disk.path());

        CvVideoWriter* writer = cvCreateVideoWriter(path.c_str(), CV_FOURCC_DEFAULT, 10, size, 1);
        ASSERT_NE(writer, nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(WriteNoise(writer, size, k), 1) << "frame " << k;
        disk.Fill();
        EXPECT_EQ(WriteNoise(writer, size, 3), 0) << "the frame that did not fit";
        disk.Unfill();
        EXPECT_EQ(WriteNoise(writer, size, 4), 0) << "a frame after the one missing";
        cvReleaseVideoWriter(&writer);
        EXPECT_EQ(writer, nullptr);
        const auto after = FolderSnapshot(disk.path());
        EXPECT_TRUE(after == before) << "now: " << Names(after) << "before: " << Names(before);

        writer = cvCreateVideoWriter(path.c_str(), CV_FOURCC_DEFAULT, 10, size, 1);
        ASSERT_NE(writer, nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(WriteNoise(writer, size, k), 1) << "frame " << k;
        cvReleaseVideoWriter(&writer);
        {
            const CaptureHolder capture(cvCreateFileCapture(path.c_str()));
            ASSERT_NE(capture, nullptr);
            EXPECT_EQ(cvGetCaptureProperty(capture.get(), CV_CAP_PROP_FRAME_COUNT), 3);
        }
        EXPECT_EQ(FolderSnapshot(disk.path()).size(), 1u) << "a temporary file left behind";
    };
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        checkRow(existing);
    }
}

// Every frame stored, then no room for the file's end (its index alone takes
// more than a page): the release leaves no file.
TEST(VideoWriter, FullDiskAtTheEndLeavesNoFile) {
    SmallDisk disk(2 << 20);
    const std::string path = disk.file("video.avi");
    CvVideoWriter* writer = cvCreateVideoWriter(path.c_str(), CV_FOURCC_DEFAULT, 10, kSize, 1);
    ASSERT_NE(writer, nullptr);
    constexpr int kFrames = 300;  // 16 bytes each in the index
    int stored = 0;
    for (int k = 0; k < kFrames; ++k) {
        IplImage* image = FixtureImage(k % kVideoFrames, IPL_ORIGIN_TL);
        stored += cvWriteFrame(writer, image);
        cvReleaseImage(&image);
    }
    EXPECT_EQ(stored, kFrames);
    disk.Fill();
    cvReleaseVideoWriter(&writer);
    disk.Unfill();
    EXPECT_EQ(Names(FolderSnapshot(disk.path())), "");
}

// /dev/full takes the file (a device is written in place) and refuses every
// byte: every frame gives 0, in every codec, and the link stays a link.
TEST(VideoWriter, OntoDevFullEveryFrameGivesZero) {
    TempDir dir;
    // A code's ASSERT ends that code only: every code is reported.
    const auto checkCode = [&](int fourcc) {
        const std::string path = dir.file("full" + std::to_string(fourcc) + ".avi");
        std::filesystem::create_symlink("/dev/full", path);
        CvVideoWriter* writer = cvCreateVideoWriter(path.c_str(), fourcc, 10, kSize, 1);
        ASSERT_NE(writer, nullptr);
        for (int k = 0; k < 3; ++k) {
            IplImage* image = FixtureImage(k, IPL_ORIGIN_BL);
            EXPECT_EQ(cvWriteFrame(writer, image), 0) << "frame " << k;
            cvReleaseImage(&image);
        }
        cvReleaseVideoWriter(&writer);
        EXPECT_EQ(writer, nullptr);
        EXPECT_TRUE(std::filesystem::is_symlink(path));
    };
    for (int fourcc : {CV_FOURCC_DEFAULT, CV_FOURCC('F', 'M', 'P', '4')}) {
        SCOPED_TRACE(fourcc);
        checkCode(fourcc);
    }
}

}  // namespace
}  // namespace vislib::test
