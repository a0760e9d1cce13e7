// Saving one image from several threads at once, as captured frames are
// saved: the image is bottom-up, and no writer may change its pixels, even
// for a moment, nor write another thread's rows into its file.
#include "common/image_holder.h"
#include "image_fixtures.h"
#include "test_support.h"
#include "vislib.h"

#include <atomic>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

namespace vislib::test {
namespace {

constexpr int kSavingThreads = 4;
constexpr int kSaves = 10;  // by each saving thread

// The bytes of each save in turn, made by a fresh thread: the GIF writer's
// dither generator runs on from one save to the next in its thread, so a
// thread's n-th file is compared with another fresh thread's n-th.
std::vector<Bytes> SaveInTurn(const IplImage* image, const std::string& path) {
    std::vector<Bytes> files;
    for (int i = 0; i < kSaves; ++i) files.push_back(cvSaveImage(path.c_str(), image) == 1 ? ReadBytes(path) : Bytes{});
    return files;
}

// Four threads save the bottom-up image in turn while a fifth compares its
// pixels with their first bytes; an ASSERT ends this row only.
void ExpectSavesLeaveTheImageAndWriteWhatOneThreadWrites(const char* extension, int channels) {
    TempDir folder;
    // Rows padded in memory; an even width, as OpenCV's Sun raster writer
    // fills its own row padding with whatever its buffer held.
    const cv::Mat colour = GradientBgr(302, 203);
    ImageHolder image(cvCreateImage(cvSize(colour.cols, colour.rows), IPL_DEPTH_8U, channels));
    cv::Mat view = cv::cvarrToMat(image.get());
    if (channels == 1) cv::cvtColor(colour, view, cv::COLOR_BGR2GRAY); else colour.copyTo(view);
    image->origin = IPL_ORIGIN_BL;
    const Bytes first(image->imageData, image->imageData + image->imageSize);

    std::vector<Bytes> alone;
    std::thread([&] { alone = SaveInTurn(image.get(), folder.file(std::string("alone") + extension)); }).join();
    ASSERT_FALSE(alone.front().empty());

    std::vector<std::vector<Bytes>> together(kSavingThreads);
    std::atomic<int> running{kSavingThreads};
    std::atomic<int> changedReads{0}, reads{0};
    std::latch start(kSavingThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kSavingThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            together[t] = SaveInTurn(image.get(), folder.file("thread" + std::to_string(t) + extension));
            --running;
        });
    threads.emplace_back([&] {
        start.arrive_and_wait();
        do {
            ++reads;
            if (std::memcmp(image->imageData, first.data(), first.size()) != 0) ++changedReads;
        } while (running > 0);
    });
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(changedReads, 0) << "of " << reads << " reads during the saves";
    for (int t = 0; t < kSavingThreads; ++t)
        for (int i = 0; i < kSaves; ++i)
            EXPECT_TRUE(together[t][i] == alone[i]) << "thread " << t << ", save " << i << ": file differs";
}

// Every writer: GIF in grey and colour, and one name of each other writer.
TEST(ImageSaveThreads, FourThreadsSavingOneBottomUpImageLeaveItUntouchedAndWriteWhatOneThreadWrites) {
    const struct {
        const char* extension;
        int channels;
    } rows[] = {{".gif", 3}, {".gif", 1}, {".bmp", 3}, {".jpg", 3}, {".png", 3}, {".pgm", 1}, {".ras", 3}, {".tif", 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.extension) + ", " + std::to_string(row.channels) + " channels");
        ExpectSavesLeaveTheImageAndWriteWhatOneThreadWrites(row.extension, row.channels);
    }
}

}  // namespace
}  // namespace vislib::test
