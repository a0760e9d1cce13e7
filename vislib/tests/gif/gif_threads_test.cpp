// GIF files loaded and saved from several threads at once: each read has its
// own tables, each save its own string tree and each thread its own dither
// generator, so each thread gives exactly what it gives alone.
#include "gif_builder.h"
#include "gif_write_support.h"
#include "test_support.h"
#include "vislib.h"

#include <algorithm>
#include <latch>
#include <thread>

namespace vislib::test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;

// Files that take every path of the reader: an interlaced image with a local
// table over a small global one, and the writer's own grey and colour files
// (long strings, table resets).
std::vector<std::string> WriteInputs(const TempDir& dir) {
    const std::vector<Rgb> grey4 = {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};
    std::vector<Rgb> local;
    for (int i = 0; i < 16; ++i) local.push_back({uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)});
    std::vector<uint8_t> indices(37 * 29);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i * 7 + i / 37) % 16);
    const std::string interlaced = dir.file("interlaced.gif");
    GifBytes().Screen(37, 29).GlobalTable(grey4).Image(37, 29).LocalTable(local).Interlaced()
        .Pixels(4, indices).Trailer().Write(interlaced);

    const std::string grey = dir.file("grey.gif"), colour = dir.file("colour.gif");
    ImageHolder greyImage = NoiseImage(301, 200, 1, 5), colourImage = NoiseImage(240, 170, 3, 6);
    if (!cvSaveImage(grey.c_str(), greyImage.get()) || !cvSaveImage(colour.c_str(), colourImage.get())) return {};
    return {interlaced, grey, colour};
}

// The pixels row after row, without the rows' padding, which nobody writes.
Bytes Pixels(const IplImage* image) {
    Bytes pixels;
    for (int y = 0; image && y < image->height; ++y) {
        const char* row = image->imageData + y * image->widthStep;
        pixels.insert(pixels.end(), row, row + image->width * image->nChannels);
    }
    return pixels;
}

// One thread's work: every input loaded, then a colour and a grey image
// saved under the thread's own name, several rounds; each result in order.
std::vector<Bytes> Session(const std::vector<std::string>& inputs, const std::string& output) {
    ImageHolder colour = NoiseImage(203, 101, 3, 11), grey = NoiseImage(250, 160, 1, 12);
    std::vector<Bytes> results;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& input : inputs) {
            IplImage* image = cvLoadImage(input.c_str());
            results.push_back(Pixels(image));
            cvReleaseImage(&image);
        }
        for (const IplImage* saved : {colour.get(), grey.get()}) {
            results.push_back(cvSaveImage(output.c_str(), saved) ? ReadBytes(output) : Bytes{});
        }
    }
    return results;
}

TEST(GifThreads, EightThreadsLoadingAndSavingAtOnceGiveOneThreadsPixelsAndBytes) {
    TempDir dir;
    const std::vector<std::string> inputs = WriteInputs(dir);
    ASSERT_EQ(inputs.size(), 3u);

    // Alone in a fresh thread, whose generator starts where every thread's does.
    std::vector<Bytes> alone;
    std::thread([&] { alone = Session(inputs, dir.file("alone.gif")); }).join();
    for (const Bytes& result : alone) ASSERT_FALSE(result.empty());

    std::vector<std::vector<Bytes>> together(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            together[t] = Session(inputs, dir.file("thread" + std::to_string(t) + ".gif"));
        });
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(together[t].size(), alone.size()) << "thread " << t;
        for (size_t i = 0; i < std::min(alone.size(), together[t].size()); ++i)
            EXPECT_TRUE(together[t][i] == alone[i]) << "thread " << t << ", result " << i;
    }
}

}  // namespace
}  // namespace vislib::test
