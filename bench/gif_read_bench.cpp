// The GIF reader against giflib (DGifSlurp, then the first image through its
// colour map into BGR) and stb_image (first frame, RGB), on the shared real
// files and on a 4000 x 3000 photo-like 256-colour GIF and its interlaced twin,
// made on the first run with ImageMagick from a fixed seed and kept beside the
// executable. Every decoder reads the same file from the page cache. At the
// end a table gives each file's throughput and the ratios to the peers.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb_image.h>

#include "gif/gif_read.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <opencv2/core/core_c.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

IplImage* GiflibDecode(const char* path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif) return nullptr;
    IplImage* result = nullptr;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        const int width = first.ImageDesc.Width;
        const int height = first.ImageDesc.Height;
        uint8_t bgr[256][3] = {};
        for (int i = 0; map && i < map->ColorCount && i < 256; ++i) {
            bgr[i][0] = map->Colors[i].Blue;
            bgr[i][1] = map->Colors[i].Green;
            bgr[i][2] = map->Colors[i].Red;
        }
        result = cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, 3);
        for (int y = 0; y < height; ++y) {
            const GifByteType* row = first.RasterBits + size_t(y) * width;
            uint8_t* to = reinterpret_cast<uint8_t*>(result->imageData) + size_t(y) * result->widthStep;
            for (int x = 0; x < width; ++x) std::memcpy(to + 3 * x, bgr[row[x]], 3);
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

using Decoder = bool (*)(const char* path);

bool DecodeVislib(const char* path) {
    IplImage* image = vislib::LoadGif(path);
    bool decoded = image != nullptr;
    cvReleaseImage(&image);
    return decoded;
}

bool DecodeGiflib(const char* path) {
    IplImage* image = GiflibDecode(path);
    bool decoded = image != nullptr;
    cvReleaseImage(&image);
    return decoded;
}

bool DecodeStb(const char* path) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path, &width, &height, &channels, 3);
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    return pixels != nullptr;
}

struct Peer {
    const char* name;
    Decoder decode;
};
const Peer kPeers[] = {{"vislib", DecodeVislib}, {"giflib", DecodeGiflib}, {"stb", DecodeStb}};

// Makes the large files once: ImageMagick's plasma, smoothed a little and
// reduced to 256 dithered colours, which compresses like a scanned photo.
std::vector<fs::path> LargeFiles(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path plain = folder / "photo-4000x3000.gif";
    const fs::path interlaced = folder / "photo-4000x3000-interlaced.gif";
    if (!fs::exists(plain)) {
        std::string make = "/usr/bin/convert -seed 1 -size 4000x3000 plasma:fractal -blur 0x1 -colors 256 'gif:" +
                           plain.string() + ".tmp' && mv '" + plain.string() + ".tmp' '" + plain.string() + "'";
        if (std::system(make.c_str()) != 0) return {};
    }
    if (!fs::exists(interlaced)) {
        std::string make = "/usr/bin/convert '" + plain.string() + "' -interlace GIF '" + interlaced.string() +
                           ".tmp' && mv '" + interlaced.string() + ".tmp' '" + interlaced.string() + "'";
        if (std::system(make.c_str()) != 0) return {plain};
    }
    return {plain, interlaced};
}

std::vector<fs::path> RealFiles() {
    const char* data = std::getenv("VISLIB_TESTDATA");
    fs::path folder = fs::path(data ? data : "/work/shared/testdata") / "gif-real";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".gif" && entry.path().string().find("truncated") == std::string::npos)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Seconds per decode of each benchmark, by name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0 && run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    }
    std::map<std::string, double> seconds;
};

int Pixels(const fs::path& file) {
    IplImage* image = vislib::LoadGif(file.c_str());
    int pixels = image ? image->width * image->height : 0;
    cvReleaseImage(&image);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path executable = fs::canonical("/proc/self/exe");
    std::vector<fs::path> files = RealFiles();
    for (const fs::path& large : LargeFiles(executable.parent_path() / "gif_read_bench_data")) files.push_back(large);

    for (const fs::path& file : files)
        for (const Peer& peer : kPeers) {
            std::string name = file.filename().string() + "/" + peer.name;
            benchmark::RegisterBenchmark(name.c_str(), [file, peer](benchmark::State& state) {
                for (auto _ : state)
                    if (!peer.decode(file.c_str())) state.SkipWithError("decode failed");
                state.SetItemsProcessed(state.iterations() * Pixels(file));
            })->Unit(benchmark::kMillisecond)->MinTime(0.3);
        }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-36s %10s %12s %14s %12s\n", "file", "pixels", "vislib Mpx/s", "x giflib", "x stb_image");
    for (const fs::path& file : files) {
        std::string base = file.filename().string() + "/";
        auto time = [&](const char* peer) {
            auto found = reporter.seconds.find(base + peer);
            return found == reporter.seconds.end() ? 0.0 : found->second;
        };
        double ours = time("vislib"), giflib = time("giflib"), stb = time("stb");
        if (ours <= 0) continue;
        int pixels = Pixels(file);
        std::printf("%-36s %10d %12.1f %14.2f %12.2f\n", file.filename().c_str(), pixels, pixels / ours / 1e6,
                    giflib > 0 ? giflib / ours : 0.0, stb > 0 ? stb / ours : 0.0);
    }
    return 0;
}
