// cvLoadImage and cvSaveImage of a 4000 x 3000 JPEG against TurboJPEG, the
// same libjpeg-turbo without OpenCV: tjDecompress2 of the file's bytes into
// a fresh BGR buffer, and tjCompress2 of the BGR picture at quality 95 with
// libjpeg's default 4:2:0 sampling and accurate DCT (the files are compared:
// they must be the same bytes). Each peer reads or writes the file too.
// Rounds interleaved; ratio = TurboJPEG's best time / ours, goal >= 1.0.
#include "best_time_reporter.h"
#include "vislib.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Used for both encoders: the fixture sets it for cvSaveImage and SaveTurboJpeg passes it to
// tjCompress2. The byte comparison in main needs the two to agree.
constexpr int kQuality = 95;

// A photograph-like picture: smooth gradients and waves with a little noise.
IplImage* MakePicture() {
    IplImage* picture = cvCreateImage(cvSize(kWidth, kHeight), IPL_DEPTH_8U, 3);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-4, 4);
    for (int y = 0; y < kHeight; ++y) {
        // Rows are found through widthStep, since an IplImage may pad them beyond 3 * width bytes.
        auto* row = reinterpret_cast<uchar*>(picture->imageData + y * picture->widthStep);
        for (int x = 0; x < kWidth; ++x) {
            const double wave = 40 * std::sin(x / 97.0) * std::cos(y / 61.0);
            // Channels are stored blue, green, red. The sum can pass the range: at the right edge
            // blue reaches 60 + 159 + 40 + 4 = 263, which saturate_cast holds at 255 instead of
            // wrapping to 7.
            row[3 * x] = cv::saturate_cast<uchar>(60 + x / 25 + wave + noise(random));
            row[3 * x + 1] = cv::saturate_cast<uchar>(90 + y / 20 - wave + noise(random));
            row[3 * x + 2] = cv::saturate_cast<uchar>(120 + (x + y) / 60 + noise(random));
        }
    }
    return picture;
}

// Holds the picture by plain pointer and has no destructor, so copies share the same image and
// main releases it explicitly.
struct Fixture {
    std::filesystem::path folder;
    IplImage* picture = nullptr;
    std::string Path(const char* name) const { return (folder / name).string(); }
};

// Built on the first call, which main makes before any benchmark runs, so none of this is timed.
// The reference is mutable because cvReleaseImage needs the address of the pointer.
Fixture& TheFixture() {
    static Fixture fixture = [] {
        Fixture f;
        f.folder = std::filesystem::temp_directory_path() / ("vislib_jpeg_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(f.folder);
        f.picture = MakePicture();
        // Must come before the first save. SaveOurs passes no quality of its own and relies on
        // this call.
        cvSetJpegQuality(kQuality);
        // Both loaders read this one file, so they decode identical bytes.
        cvSaveImage(f.Path("picture.jpg").c_str(), f.picture);
        return f;
    }();
    return fixture;
}

// Reads the whole file in binary mode; one that cannot be opened gives an empty vector.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void LoadOurs(benchmark::State& state) {
    const std::string path = TheFixture().Path("picture.jpg");
    for (auto _ : state) {
        // The 1 asks for three colour channels, matching the peer's TJPF_BGR output. The release
        // is inside the loop, as the peer's free is, so both pay for a fresh image each time.
        IplImage* image = cvLoadImage(path.c_str(), 1);
        if (!image) state.SkipWithError("cvLoadImage failed");
        benchmark::DoNotOptimize(image);
        cvReleaseImage(&image);
    }
}

void LoadTurboJpeg(benchmark::State& state) {
    const std::string path = TheFixture().Path("picture.jpg");
    // One handle serves all iterations, which keeps its setup out of the timing.
    tjhandle decompressor = tjInitDecompress();
    for (auto _ : state) {
        // Opening and reading the file are timed here because cvLoadImage does them too.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) state.SkipWithError("read failed");
        std::fclose(file);
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        tjDecompressHeader3(decompressor, bytes.data(), static_cast<unsigned long>(size), &width, &height,
                            &subsampling, &colourspace);
        // Rounds the row up to a multiple of 4 bytes, as IplImage rows are. A width of 4000 needs
        // 12000 and stays so; 4001 would need 12003 and get 12004.
        const int pitch = (width * 3 + 3) & ~3;
        // malloc leaves the memory unfilled, where a vector would spend time zeroing 36 MB first.
        // The cast makes the product size_t, beyond the range of int.
        auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pitch) * height));
        if (tjDecompress2(decompressor, bytes.data(), static_cast<unsigned long>(size), pixels, width, pitch,
                          height, TJPF_BGR, 0) != 0)
            state.SkipWithError("tjDecompress2 failed");
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    tjDestroy(decompressor);
}

// Each iteration overwrites the same file, and the last one stays for the comparison in main.
void SaveOurs(benchmark::State& state) {
    const std::string path = TheFixture().Path("ours.jpg");
    for (auto _ : state)
        if (!cvSaveImage(path.c_str(), TheFixture().picture)) state.SkipWithError("cvSaveImage failed");
}

void SaveTurboJpeg(benchmark::State& state) {
    const std::string path = TheFixture().Path("turbojpeg.jpg");
    const IplImage* picture = TheFixture().picture;
    tjhandle compressor = tjInitCompress();
    for (auto _ : state) {
        // A null pointer and a zero size make tjCompress2 allocate the output itself, so each
        // iteration must give the buffer back with tjFree.
        unsigned char* bytes = nullptr;
        unsigned long size = 0;
        if (tjCompress2(compressor, reinterpret_cast<const unsigned char*>(picture->imageData), kWidth,
                        picture->widthStep, kHeight, TJPF_BGR, &bytes, &size, TJSAMP_420, kQuality,
                        TJFLAG_ACCURATEDCT) != 0)
            state.SkipWithError("tjCompress2 failed");
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (std::fwrite(bytes, 1, size, file) != size || std::fclose(file) != 0) state.SkipWithError("write failed");
        tjFree(bytes);
    }
    tjDestroy(compressor);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheFixture();
    // The four benchmarks are registered again under the same names in every round. The reporter
    // files results by name, so it keeps the lowest of seven averages, each over three iterations.
    constexpr int kRounds = 7;
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("load/cvLoadImage", LoadOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("load/tjDecompress2", LoadTurboJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("save/cvSaveImage", SaveOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("save/tjCompress2", SaveTurboJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to run after the save benchmarks, which write these files, and before the folder is
    // removed.
    const bool sameBytes = ReadFile(TheFixture().Path("ours.jpg")) == ReadFile(TheFixture().Path("turbojpeg.jpg"));
    // The peer's time is on top, so above 1 means that the library is faster: 60 ms against 50 ms
    // gives 1.2.
    std::printf("ratio cvLoadImage x tjDecompress2 (BGR, 12 Mpx)   %.3f  (goal >= 1.0)\n",
                reporter.Of("load/tjDecompress2") / reporter.Of("load/cvLoadImage"));
    std::printf("ratio cvSaveImage x tjCompress2 (q95, 12 Mpx)     %.3f  (goal >= 1.0; same bytes: %s)\n",
                reporter.Of("save/tjCompress2") / reporter.Of("save/cvSaveImage"), sameBytes ? "yes" : "NO");
    cvReleaseImage(&TheFixture().picture);
    // Setting the variable to anything, even an empty value, keeps the folder so its files can be
    // looked at.
    if (!std::getenv("VISLIB_BENCH_KEEP")) std::filesystem::remove_all(TheFixture().folder);
    benchmark::Shutdown();
}
