// Writing a 4000 x 3000 photo-like image as GIF: the library's writer against
// giflib (EGifPutLine over the same indices) and Pillow's GIF writer, the
// index raster of the dithered colour photo saved as a grey image (the noisy
// strings the colour path gives, without its quantising), and the
// library's colour path. Prints throughput and file-size ratios at the end.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "best_time_reporter.h"
#include "gif/dither_random.h"
#include "gif/gif_write.h"
#include "vislib.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// A double, so the product with the iteration count is formed in floating point before the cast to
// int64_t. One write counts 4000 * 3000 = 12,000,000 items.
constexpr double kPixels = double(kWidth) * kHeight;

// Made once, on the first call. The process ID in the name keeps two runs apart, and since every
// output goes in here, main can clean up by removing this one directory.
std::filesystem::path WorkDir() {
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("gif_write_bench." + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

std::string OutputPath(const char* name) { return (WorkDir() / name).string(); }

// Smooth shapes at several scales with fine grain on top, like a photograph:
// most LZW strings are a few pixels long.
const cv::Mat& PhotoLike(int channels) {
    // Keyed by channel count. A std::map never moves its entries, so the reference returned for
    // the grey picture stays valid after the colour one is added.
    static std::map<int, cv::Mat> images;
    cv::Mat& image = images[channels];
    if (!image.empty()) return image;
    // The fixed seed gives the same picture in each run, so file sizes can be compared between
    // runs.
    cv::RNG random(20240601);
    cv::Mat sum(kHeight, kWidth, CV_32FC(channels), cv::Scalar::all(128));
    // The first number is the count of random cells across the width, the second their standard
    // deviation. 12 cells give 12 * 3000 / 4000 + 1 = 10 rows, so each cell spreads over some 333
    // pixels; 500 cells give 376 rows of about 8 pixels each. The broad shapes get the strongest
    // contrast.
    for (auto [cells, amplitude] : {std::pair{12, 60.0}, std::pair{80, 25.0}, std::pair{500, 10.0}}) {
        cv::Mat coarse(cells * kHeight / kWidth + 1, cells, CV_32FC(channels));
        random.fill(coarse, cv::RNG::NORMAL, 0, amplitude);
        cv::Mat up;
        cv::resize(coarse, up, sum.size(), 0, 0, cv::INTER_CUBIC);
        sum += up;
    }
    cv::Mat grain(sum.size(), sum.type());
    random.fill(grain, cv::RNG::NORMAL, 0, 0.8);
    sum += grain;
    // The conversion rounds and saturates, so sums below 0 or above 255 stop at the limit instead
    // of wrapping to the opposite brightness.
    sum.convertTo(image, CV_8UC(channels));
    return image;
}

// The header points at the Mat's own pixels, without a copy, so the Mat must outlive it. The
// callers pass references to the static pictures above.
IplImage Header(const cv::Mat& image) { return cvIplImage(image); }

// The colour photo's 3-3-2 indices after the writer's dither, drawn from a
// fresh generator the way the writer draws them.
const cv::Mat& DitheredIndices() {
    static cv::Mat indices;
    if (!indices.empty()) return indices;
    const cv::Mat& colour = PhotoLike(3);
    indices.create(colour.size(), CV_8UC1);
    vislib::ResetDitherRandom();
    // Without the limits the masks below would wrap: 250 + 15 = 265 has its top bits at zero under
    // 0xE0, turning the brightest red into none.
    auto clamp = [](int value) { return value < 0 ? 0 : value > 255 ? 255 : value; };
    for (int y = 0; y < colour.rows; ++y)
        for (int x = 0; x < colour.cols; ++x) {
            const cv::Vec3b bgr = colour.at<cv::Vec3b>(y, x);
            // Pixels are stored blue, green, red, but the draws go red, green, blue; separate
            // statements fix that order, and changing it would change the indices. Red and green
            // keep three bits, a step of 32, and get noise up to 15 either way; blue keeps two
            // bits, a step of 64, and gets up to 31.
            const int red = clamp(bgr[2] + vislib::DitherRandom() % 31 - 15);
            const int green = clamp(bgr[1] + vislib::DitherRandom() % 31 - 15);
            const int blue = clamp(bgr[0] + vislib::DitherRandom() % 63 - 31);
            // Red fills bits 7 to 5, green 4 to 2 and blue 1 to 0. Red 200, green 100 and blue 150
            // give 192 | 12 | 2 = 206.
            indices.at<uint8_t>(y, x) = uint8_t((red & 0xE0) | ((green & 0xE0) >> 3) | (blue >> 6));
        }
    return indices;
}

std::map<std::string, double> fileBytes;  // by benchmark name

// This overload throws when the file does not exist, rather than returning a size.
double FileSize(const std::string& path) { return double(std::filesystem::file_size(path)); }

// The picture is built before the loop, so its cost stays out of the timing. The size is read
// after the loop, from the file the last iteration left.
void BM_SaveGifGrey(benchmark::State& state) {
    IplImage image = Header(PhotoLike(1));
    const std::string path = OutputPath("vislib_grey.gif");
    for (auto _ : state)
        if (!vislib::SaveGif(path.c_str(), &image)) state.SkipWithError("SaveGif failed");
    state.SetItemsProcessed(int64_t(state.iterations() * kPixels));
    state.counters["MB"] = FileSize(path) / 1e6;
}

// The same grey picture through the public call, which is given only the .gif name to tell the
// format. It sets no MB counter, and main asks for none.
void BM_cvSaveImageGrey(benchmark::State& state) {
    IplImage image = Header(PhotoLike(1));
    const std::string path = OutputPath("cvsave_grey.gif");
    for (auto _ : state)
        if (!cvSaveImage(path.c_str(), &image)) {
            state.SkipWithError("cvSaveImage to .gif failed");
            break;
        }
    state.SetItemsProcessed(int64_t(state.iterations() * kPixels));
}

// Writes the indices as a single-image GIF with a grey palette. The false passed on opening lets
// giflib overwrite the file, which is needed because repetitions reuse the path.
bool GiflibWrite(const std::string& path, const cv::Mat& indices) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    GifColorType grey[256];
    // Entry i is the grey level i, so the raster's bytes serve both as indices and as brightness.
    for (int i = 0; i < 256; ++i) grey[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    ColorMapObject* map = GifMakeMapObject(256, grey);
    // Selects GIF89a. It has to come before the screen descriptor, since that call writes the
    // version header.
    EGifSetGifVersion(gif, true);
    // The palette goes in as the global one; the image descriptor passes no local map and no
    // interlacing, so rows are expected from top to bottom.
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    // The first failed line ends the loop. The cast is there because giflib takes a non-const
    // pointer.
    for (int y = 0; ok && y < kHeight; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.ptr<uint8_t>(y)), kWidth) == GIF_OK;
    // giflib keeps its own copy of the palette, so this one is still ours to free.
    GifFreeMapObject(map);
    // The close stands first in the condition so that it runs even after a failed write.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Treats the 3-3-2 indices as grey levels, so that this benchmark and the giflib one below
// compress exactly the same bytes.
void BM_SaveGifDitheredAsGrey(benchmark::State& state) {
    IplImage image = Header(DitheredIndices());
    const std::string path = OutputPath("vislib_dithered.gif");
    for (auto _ : state)
        if (!vislib::SaveGif(path.c_str(), &image)) state.SkipWithError("SaveGif failed");
    state.SetItemsProcessed(int64_t(state.iterations() * kPixels));
    state.counters["MB"] = FileSize(path) / 1e6;
}

void BM_GiflibDitheredAsGrey(benchmark::State& state) {
    const cv::Mat& indices = DitheredIndices();
    const std::string path = OutputPath("giflib_dithered.gif");
    for (auto _ : state)
        if (!GiflibWrite(path, indices)) state.SkipWithError("giflib failed");
    state.SetItemsProcessed(int64_t(state.iterations() * kPixels));
    state.counters["MB"] = FileSize(path) / 1e6;
}

void BM_GiflibGrey(benchmark::State& state) {
    const cv::Mat& indices = PhotoLike(1);
    const std::string path = OutputPath("giflib_grey.gif");
    for (auto _ : state)
        if (!GiflibWrite(path, indices)) state.SkipWithError("giflib failed");
    state.SetItemsProcessed(int64_t(state.iterations() * kPixels));
    state.counters["MB"] = FileSize(path) / 1e6;
}

// Pillow's time for im.save alone, measured inside the Python process.
void BM_PillowGrey(benchmark::State& state) {
    const cv::Mat& indices = PhotoLike(1);
    const std::string raw = OutputPath("grey.raw"), path = OutputPath("pillow_grey.gif");
    // Written as one block, which works because a Mat allocated whole has no gaps between rows.
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Python opens it.
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(indices.data), indices.total());
    const std::string command = VISLIB_PYTHON " -c 'import sys, time\nfrom PIL import Image\n"
                                "im = Image.frombytes(\"L\", (" + std::to_string(kWidth) + ", " +
                                std::to_string(kHeight) + "), open(sys.argv[1], \"rb\").read())\n"
                                "t = time.perf_counter()\nim.save(sys.argv[2], \"GIF\")\n"
                                "print(time.perf_counter() - t)\n' " + raw + " " + path;
    for (auto _ : state) {
        std::FILE* pipe = popen(command.c_str(), "r");
        // Stays at -1 unless a number is read, so a failed start and a script that prints nothing
        // both reach the error branch.
        double seconds = -1;
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        if (pipe) pclose(pipe);
        if (seconds <= 0) {
            state.SkipWithError("Pillow did not run");
            break;
        }
        // Reports the time the script printed; starting the interpreter, importing and reading the
        // raw file do not count.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kPixels));
    // FileSize would throw if Pillow never wrote the file, hence the check first.
    if (std::filesystem::exists(path)) state.counters["MB"] = FileSize(path) / 1e6;
}

// Items are pixels rather than bytes, so this rate compares directly with the grey ones although
// the input is three times as large.
void BM_SaveGifColour(benchmark::State& state) {
    IplImage image = Header(PhotoLike(3));
    const std::string path = OutputPath("vislib_colour.gif");
    for (auto _ : state)
        if (!vislib::SaveGif(path.c_str(), &image)) state.SkipWithError("SaveGif failed");
    state.SetItemsProcessed(int64_t(state.iterations() * kPixels));
    state.counters["MB"] = FileSize(path) / 1e6;
}

// 21 rounds of the peers the ratios compare, the best of each kept: a busy
// machine slows single runs unevenly. Pillow (a process per round) and the
// colour path are references only.
BENCHMARK(BM_SaveGifGrey)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21);
// With one iteration per repetition, each write is reported as a run of its own, and the reporter
// can keep the best single write instead of an average.
BENCHMARK(BM_cvSaveImageGrey)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21);
BENCHMARK(BM_GiflibGrey)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21);
BENCHMARK(BM_SaveGifDitheredAsGrey)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21);
BENCHMARK(BM_GiflibDitheredAsGrey)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21);
// UseManualTime makes the library take the time given to SetIterationTime. Three iterations in two
// repetitions start six Python processes.
BENCHMARK(BM_PillowGrey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(2);
BENCHMARK(BM_SaveGifColour)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(2);

// The ratio of two benchmarks' best throughputs.
void PrintRatio(const BestTimeReporter& r, const char* label, const std::string& a, const std::string& b) {
    // SetItemsProcessed creates this counter. A benchmark that was filtered out or failed gives 0,
    // and its line is left out. A ratio above 1 means that a is faster.
    const double x = r.CounterOf(a, "items_per_second"), y = r.CounterOf(b, "items_per_second");
    if (x <= 0 || y <= 0) return;
    std::printf("%-44s %6.2fx  (%.1f vs %.1f Mpixel/s)\n", label, x / y, x / 1e6, y / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the peers run in a shuffled order, so that a change in
    // the machine's load reaches all of them alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so the same flag given on the command line is parsed
    // later and wins.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "SaveGif grey / giflib EGifPutLine", "BM_SaveGifGrey", "BM_GiflibGrey");
    PrintRatio(reporter, "cvSaveImage .gif grey / giflib EGifPutLine", "BM_cvSaveImageGrey", "BM_GiflibGrey");
    PrintRatio(reporter, "SaveGif grey / Pillow", "BM_SaveGifGrey", "BM_PillowGrey");
    PrintRatio(reporter, "SaveGif dithered indices as grey / giflib", "BM_SaveGifDitheredAsGrey",
               "BM_GiflibDitheredAsGrey");
    PrintRatio(reporter, "SaveGif colour / SaveGif grey", "BM_SaveGifColour", "BM_SaveGifGrey");
    // Sizes are in units of 1e6 bytes, and a ratio below 1 means that the first file is smaller.
    // Nothing is printed if either size is missing.
    auto printSize = [&](const char* label, const char* a, const char* b) {
        const double ours = reporter.CounterOf(a, "MB"), theirs = reporter.CounterOf(b, "MB");
        if (ours > 0 && theirs > 0)
            std::printf("%-44s %6.4f   (%.3f vs %.3f MB)\n", label, ours / theirs, ours, theirs);
    };
    printSize("file size SaveGif grey / giflib", "BM_SaveGifGrey", "BM_GiflibGrey");
    printSize("file size dithered as grey / giflib", "BM_SaveGifDitheredAsGrey", "BM_GiflibDitheredAsGrey");
    // With an error code the removal does not throw, so a failed cleanup cannot spoil a finished
    // run.
    std::error_code ignored;
    std::filesystem::remove_all(WorkDir(), ignored);
    benchmark::Shutdown();
    return 0;
}
