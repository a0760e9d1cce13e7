// Loading GIF files: the library's cvLoadImage against Wuffs (when built with
// VISLIB_WUFFS_SOURCE: first frame into a BGR image of the core, the file
// streamed through a 64 KB buffer), giflib (DGifSlurp, then the first image
// through its colour map into BGR) and stb_image (first frame, RGB). Files:
// the real-world set, and large ones made on the first run and kept beside
// the executable: a 4000 x 3000 photo-like 256-colour picture (ImageMagick's
// plasma from a fixed seed) and its interlaced twin, a flat picture of a few
// shapes in 6 colours, random indices with a random palette, and a 100 x 100
// icon. Every decoder's pixels are compared with the library's first; then
// the decoders run in shuffled rounds and the best round of each counts.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb_image.h>

#include "vislib.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>

#ifdef VISLIB_WUFFS_HEADER
#include VISLIB_WUFFS_HEADER
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "best_time_reporter.h"
#include "common/file_holder.h"
#include "common/image_holder.h"

namespace {

namespace fs = std::filesystem;

using vislib::ImageHolder;

// The caller owns the returned image, and gets null when the file cannot be opened, cannot be read
// to its end or holds no image. The result has the size of the first image's own descriptor, not
// of the logical screen, so a first image smaller than the screen comes out smaller than
// WuffsDecode makes it.
IplImage* GiflibDecode(const char* path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif) return nullptr;
    IplImage* result = nullptr;
    // DGifSlurp decodes every image of an animation though just the first is used here, so an
    // animated file costs giflib more than a decoder that stops after one frame.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        // An image's local colour map takes precedence over the screen's global one. A file may
        // carry neither, which leaves map null.
        const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        const int width = first.ImageDesc.Width;
        const int height = first.ImageDesc.Height;
        // Zeroed, so that an index beyond the colour map, or any index when there is no map, comes
        // out black. With 256 entries a byte index cannot run past the table.
        uint8_t bgr[256][3] = {};
        for (int i = 0; map && i < map->ColorCount && i < 256; ++i) {
            bgr[i][0] = map->Colors[i].Blue;
            bgr[i][1] = map->Colors[i].Green;
            bgr[i][2] = map->Colors[i].Red;
        }
        result = cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, 3);
        for (int y = 0; y < height; ++y) {
            // giflib packs its rows without padding, while widthStep may be rounded up: a row of
            // 101 pixels takes 303 bytes but steps 304 in the image. Hence the two separate
            // strides.
            const GifByteType* row = first.RasterBits + size_t(y) * width;
            uint8_t* to = reinterpret_cast<uint8_t*>(result->imageData) + size_t(y) * result->widthStep;
            for (int x = 0; x < width; ++x) std::memcpy(to + 3 * x, bgr[row[x]], 3);
        }
    }
    // Closing frees the saved images and colour maps that first and map point into, so the pixels
    // must have been copied by now. It runs whether or not the slurp succeeded.
    DGifCloseFile(gif, &error);
    return result;
}

#ifdef VISLIB_WUFFS_HEADER
// The first frame into a BGR image of the logical screen's size, the file
// read through a 64 KB buffer as a streaming caller would.
IplImage* WuffsDecode(const char* path) {
    const vislib::FileHolder file(std::fopen(path, "rb"));
    if (!file) return nullptr;
    // Wuffs allocates the decoder on the C heap and initialises it, so free is the matching
    // deleter.
    auto decoder = std::unique_ptr<wuffs_gif__decoder, decltype(&std::free)>(wuffs_gif__decoder__alloc(), &std::free);
    if (!decoder) return nullptr;
    // Static keeps 64 KB off the stack and spares an allocation per call; thread_local gives each
    // thread its own. Nothing carries over between calls, because source starts out empty.
    static thread_local uint8_t bytes[65536];
    wuffs_base__io_buffer source = wuffs_base__ptr_u8__writer(bytes, sizeof bytes);
    // Compacting moves the unread bytes to the front, which makes room behind them: with 1000
    // bytes unread, up to 64536 new ones are read. It gives up when the input is already closed,
    // or when the buffer is still full after compacting, since then no byte could be added and run
    // would loop for ever.
    auto refill = [&] {
        wuffs_base__io_buffer__compact(&source);
        if (source.meta.closed || source.meta.wi == source.data.len) return false;
        source.meta.wi += std::fread(source.data.ptr + source.meta.wi, 1, source.data.len - source.meta.wi, file.get());
        // A read error closes the source just as the end of the file does, so the next short read
        // ends the decoding.
        source.meta.closed = std::feof(file.get()) || std::ferror(file.get());
        return true;
    };
    // A Wuffs decoder is a coroutine: a short read suspends it, and the same call made again after
    // a refill resumes where it stopped. So step must repeat one call with the same arguments. A
    // plain ok status counts as success; an error, a note such as end of data, or a failed refill
    // gives false.
    auto run = [&](auto step) {
        for (;;) {
            wuffs_base__status status = step();
            if (status.repr != wuffs_base__suspension__short_read) return wuffs_base__status__is_ok(&status);
            if (!refill()) return false;
        }
    };
    wuffs_base__image_config config{};
    if (!run([&] { return wuffs_gif__decoder__decode_image_config(decoder.get(), &config, &source); })) return nullptr;
    const int width = int(wuffs_base__pixel_config__width(&config.pixcfg));
    const int height = int(wuffs_base__pixel_config__height(&config.pixcfg));
    if (width <= 0 || height <= 0) return nullptr;
    // The config read from the file describes the decoder's own choice of pixel format. Replacing
    // it with BGR at the same size makes the decoder apply the palette itself and write three
    // bytes a pixel.
    wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__BGR, WUFFS_BASE__PIXEL_SUBSAMPLING__NONE,
                                  uint32_t(width), uint32_t(height));
    ImageHolder result(cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, 3));
    wuffs_base__pixel_buffer pixels;
    // Describes the image's memory to Wuffs: rows of width * 3 bytes that start widthStep apart.
    // Decoding then goes straight into the result, with no copy afterwards.
    wuffs_base__table_u8 table = wuffs_base__make_table_u8(reinterpret_cast<uint8_t*>(result->imageData),
                                                           size_t(width) * 3, size_t(height), size_t(result->widthStep));
    wuffs_base__status set = wuffs_base__pixel_buffer__set_from_table(&pixels, &config.pixcfg, table);
    if (!wuffs_base__status__is_ok(&set)) return nullptr;
    // The length can be asked for once the image config is decoded, so this must stay after that
    // step.
    std::vector<uint8_t> work(wuffs_gif__decoder__workbuf_len(decoder.get()).max_incl);
    wuffs_base__frame_config frame{};
    if (!run([&] { return wuffs_gif__decoder__decode_frame_config(decoder.get(), &frame, &source); })) return nullptr;
    const bool decoded = run([&] {
        return wuffs_gif__decoder__decode_frame(decoder.get(), &pixels, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                                wuffs_base__make_slice_u8(work.data(), work.size()), nullptr);
    });
    // On the early returns above the holder frees the image; release hands it over to the caller.
    return decoded ? result.release() : nullptr;
}
#endif

// The RGB pixels as a BGR image of the core, for the comparison only.
IplImage* StbDecode(const char* path) {
    int width = 0, height = 0, channels = 0;
    // The last argument asks for three channels whatever the file holds, so the pixels take width
    // * height * 3 bytes with no row padding.
    unsigned char* pixels = stbi_load(path, &width, &height, &channels, 3);
    if (!pixels) return nullptr;
    IplImage* result = cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* rgb = pixels + (size_t(y) * width + x) * 3;
            unsigned char* bgr = reinterpret_cast<unsigned char*>(result->imageData) + size_t(y) * result->widthStep + 3 * x;
            bgr[0] = rgb[2], bgr[1] = rgb[1], bgr[2] = rgb[0];
        }
    stbi_image_free(pixels);
    return result;
}

using Decoder = bool (*)(const char* path);

// The temporary holder frees the image at the end of the statement, so a timed decode includes
// releasing its result.
bool DecodeVislib(const char* path) { return ImageHolder(cvLoadImage(path)) != nullptr; }
bool DecodeGiflib(const char* path) { return ImageHolder(GiflibDecode(path)) != nullptr; }
// Loads directly rather than through StbDecode, so that the swap from RGB to BGR and the copy into
// an IplImage are not charged to stb.
bool DecodeStb(const char* path) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path, &width, &height, &channels, 3);
    // Keeps the compiler from dropping a load whose pixels nobody reads.
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
    return pixels != nullptr;
}
#ifdef VISLIB_WUFFS_HEADER
bool DecodeWuffs(const char* path) { return ImageHolder(WuffsDecode(path)) != nullptr; }
#endif

// One contestant in two forms: decode is what gets timed and reports just success, while image
// returns pixels the caller must release.
struct Peer {
    const char* name;
    Decoder decode;
    IplImage* (*image)(const char* path);  // the pixels compared with the library's
};
// The names become part of the benchmark names, and main looks the results up by them, so a peer
// renamed here must be renamed there too. Differences also relies on "vislib" to skip the
// reference entry.
const Peer kPeers[] = {
    {"vislib", DecodeVislib, [](const char* path) { return cvLoadImage(path); }},
#ifdef VISLIB_WUFFS_HEADER
    {"wuffs", DecodeWuffs, WuffsDecode},
#endif
    {"giflib", DecodeGiflib, GiflibDecode},
    {"stb", DecodeStb, StbDecode},
};

// The first width x height pixels of both images are the same.
bool SamePixels(const IplImage* ours, const IplImage* theirs) {
    // A failed decode on either side counts as a difference. The other image may be larger; then
    // its top left part alone is compared.
    if (!ours || !theirs || theirs->width < ours->width || theirs->height < ours->height) return false;
    // Compared row by row, since the two strides may differ and padding bytes carry no pixels.
    for (int y = 0; y < ours->height; ++y)
        if (std::memcmp(ours->imageData + size_t(y) * ours->widthStep, theirs->imageData + size_t(y) * theirs->widthStep,
                        size_t(ours->width) * 3) != 0)
            return false;
    return true;
}

// Writes indices and palette as a GIF with giflib's encoder.
bool WriteWithGiflib(const fs::path& path, const cv::Mat& indices, const std::vector<GifColorType>& palette) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    // 256 colours are copied out of the palette, so it must hold at least that many. The image
    // descriptor below passes no local map, which makes the image use this one through the screen
    // descriptor.
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    bool ok = EGifPutScreenDesc(gif, indices.cols, indices.rows, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indices.cols, indices.rows, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indices.rows; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.ptr<uint8_t>(y)), indices.cols) == GIF_OK;
    GifFreeMapObject(map);
    // The close stands first in the condition so that it runs, and frees gif, even when ok is
    // already false.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Braced initialisers are evaluated left to right and mt19937 gives the same sequence everywhere,
// so the generator's state fixes the palette. Each cast keeps the low byte of one draw.
std::vector<GifColorType> RandomPalette(std::mt19937& random) {
    std::vector<GifColorType> palette(256);
    for (GifColorType& color : palette)
        color = {GifByteType(random()), GifByteType(random()), GifByteType(random())};
    return palette;
}

// A screenshot-like picture: a few filled shapes of 6 colours on a background.
cv::Mat FlatShapes(int width, int height) {
    cv::Mat indices(height, width, CV_8UC1, cv::Scalar(0));
    // The shapes sit on a grid 40 units wide: unit is 100 at width 4000 and 2 at width 100.
    // Vertical positions use the same unit and reach 29 units down, so the height should be about
    // three quarters of the width or more; OpenCV clips what falls outside.
    const int unit = std::max(1, width / 40);
    cv::rectangle(indices, cv::Rect(4 * unit, 3 * unit, 14 * unit, 9 * unit), cv::Scalar(1), cv::FILLED);
    cv::circle(indices, cv::Point(28 * unit, 10 * unit), 7 * unit, cv::Scalar(2), cv::FILLED);
    cv::rectangle(indices, cv::Rect(8 * unit, 17 * unit, 24 * unit, 6 * unit), cv::Scalar(3), cv::FILLED);
    const std::vector<cv::Point> triangle = {{2 * unit, 28 * unit}, {16 * unit, 18 * unit}, {20 * unit, 29 * unit}};
    cv::fillPoly(indices, std::vector<std::vector<cv::Point>>{triangle}, cv::Scalar(4));
    // Drawn last, over the circle it crosses. The thickness is 25 at unit 100; at unit 2 the
    // division gives 0, which max lifts to 1.
    cv::line(indices, cv::Point(0, 14 * unit), cv::Point(width, 14 * unit), cv::Scalar(5), std::max(1, unit / 4));
    return indices;
}

// Makes one file unless it is already there; false when it cannot.
template <typename Make>
bool Made(const fs::path& path, Make make) {
    if (fs::exists(path)) return true;
    // Written under another name and renamed when complete: a run that is cut short then leaves no
    // partial file under the final name, which the next run would take as done.
    const fs::path partial = path.string() + ".tmp";
    if (!make(partial)) return false;
    fs::rename(partial, path);
    return true;
}

// Returns the files in the order they are added and leaves out one that could not be made, so the
// benchmark goes on with the rest. Since add runs each maker at once, the photo is there before
// its interlaced twin is converted from it.
std::vector<fs::path> MadeFiles(const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<fs::path> files;
    auto add = [&](const char* name, auto make) {
        const fs::path path = folder / name;
        if (Made(path, make)) files.push_back(path);
        else std::fprintf(stderr, "could not make %s\n", path.c_str());
    };
    const fs::path photo = folder / "photo-4000x3000.gif";
    // ImageMagick's plasma, smoothed a little and reduced to 256 dithered
    // colours, which compresses like a scanned photo.
    add("photo-4000x3000.gif", [](const fs::path& to) {
        // The gif: prefix names the output format, because the temporary name ends in .tmp and
        // does not tell it.
        return std::system(("/usr/bin/convert -seed 1 -size 4000x3000 plasma:fractal -blur 0x1 -colors 256 'gif:" +
                            to.string() + "'").c_str()) == 0;
    });
    add("photo-4000x3000-interlaced.gif", [&](const fs::path& to) {
        return fs::exists(photo) &&
               std::system(("/usr/bin/convert '" + photo.string() + "' -interlace GIF 'gif:" + to.string() + "'").c_str()) == 0;
    });
    add("flat-4000x3000.gif", [](const fs::path& to) {
        // All 256 entries are needed by WriteWithGiflib; FlatShapes draws with indices 0 to 5, so
        // the black rest goes unused.
        std::vector<GifColorType> palette(256, GifColorType{0, 0, 0});
        const GifColorType six[6] = {{245, 245, 245}, {200, 40, 40}, {40, 120, 200}, {30, 30, 30}, {250, 200, 0}, {90, 160, 90}};
        std::copy(std::begin(six), std::end(six), palette.begin());
        return WriteWithGiflib(to, FlatShapes(4000, 3000), palette);
    });
    add("random-4000x3000.gif", [](const fs::path& to) {
        // The seed is fixed, and the indices are drawn before the palette from the same generator,
        // so changing that order changes the file. A file already on disk is kept: delete it after
        // editing its recipe.
        std::mt19937 random(4000);
        cv::Mat indices(3000, 4000, CV_8UC1);
        for (int y = 0; y < indices.rows; ++y)
            for (int x = 0; x < indices.cols; ++x) indices.at<uint8_t>(y, x) = uint8_t(random());
        return WriteWithGiflib(to, indices, RandomPalette(random));
    });
    // An icon: the flat shapes small, over a band of 16 shades.
    add("icon-100x100.gif", [](const fs::path& to) {
        // At this size the unit is 2, so the shapes end by row 58 and leave rows 80 to 99 free for
        // the band. Its indices run from 16 at x = 0 to 31 at x = 99 (99 * 16 / 100 is 15), clear
        // of the shapes' 0 to 5.
        cv::Mat indices = FlatShapes(100, 100);
        for (int y = 80; y < 100; ++y)
            for (int x = 0; x < 100; ++x) indices.at<uint8_t>(y, x) = uint8_t(16 + x * 16 / 100);
        std::mt19937 random(100);
        return WriteWithGiflib(to, indices, RandomPalette(random));
    });
    return files;
}

// The real-world set: $VISLIB_TESTDATA/gif-real, else the repository's own.
std::vector<fs::path> RealFiles() {
    const char* data = std::getenv("VISLIB_TESTDATA");
    const fs::path folder = data ? fs::path(data) / "gif-real" : fs::path(VISLIB_GIF_REAL_DIR);
    std::vector<fs::path> files;
    // With an error code the iterator does not throw for an absent folder: it equals the end, the
    // loop is skipped and the message below is printed.
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
        if (entry.path().extension() == ".gif" && entry.path().string().find("truncated") == std::string::npos)
            files.push_back(entry.path());
    if (missing) std::fprintf(stderr, "no real-world files in %s\n", folder.c_str());
    // Directory order is unspecified; sorting keeps the tables in the same order from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The size as the library decodes it, 0 when it cannot. This costs a whole decode, so keep it out
// of timed loops.
int Pixels(const fs::path& file) {
    ImageHolder image(cvLoadImage(file.c_str()));
    return image ? image->width * image->height : 0;
}

// Each peer's pixels against the library's; a peer that differs is named.
std::vector<std::string> Differences(const fs::path& file) {
    // When the library itself cannot load the file, ours stays null and SamePixels makes every
    // other peer differ.
    ImageHolder ours(cvLoadImage(file.c_str()));
    std::vector<std::string> differing;
    for (const Peer& peer : kPeers)
        if (std::strcmp(peer.name, "vislib") != 0 && !SamePixels(ours.get(), ImageHolder(peer.image(file.c_str())).get()))
            differing.push_back(peer.name);
    return differing;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files = RealFiles();
    // The executable's real path is used, so the made files are found again whatever the working
    // directory is.
    for (const fs::path& made : MadeFiles(fs::canonical("/proc/self/exe").parent_path() / "gif_read_bench_data"))
        files.push_back(made);

    std::printf("pixels compared with the library's:\n");
    for (const fs::path& file : files) {
        std::string differing;
        for (const std::string& name : Differences(file)) differing += " " + name;
        std::printf("  %-36s %s\n", file.filename().c_str(), differing.empty() ? "all equal" : ("differ:" + differing).c_str());
    }

    for (const fs::path& file : files)
        for (const Peer& peer : kPeers) {
            const std::string name = file.filename().string() + "/" + peer.name;
            // The file and the peer are captured by value, as the lambda runs long after this
            // loop. Each of the 21 repetitions must reach the reporter as a run of its own, not
            // just as a mean, for the best one to be kept.
            benchmark::RegisterBenchmark(name.c_str(), [file, peer](benchmark::State& state) {
                for (auto _ : state)
                    if (!peer.decode(file.c_str())) state.SkipWithError("decode failed");
                state.SetItemsProcessed(state.iterations() * Pixels(file));
            })->Unit(benchmark::kMillisecond)->MinTime(0.02)->Repetitions(21)->ReportAggregatesOnly(false);
        }

    // Rounds of every peer in a shuffled order, so that a change in the
    // machine's load reaches all of them alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, ahead of the caller's own flags.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-36s %10s %12s %10s %10s %10s\n", "file (best of 21 rounds)", "pixels", "vislib Mpx/s", "x wuffs",
                "x giflib", "x stb");
    for (const fs::path& file : files) {
        const std::string base = file.filename().string() + "/";
        const double ours = reporter.Of(base + "vislib");
        // Of gives 0 when the library's benchmark was filtered out or failed; skipping the file
        // avoids dividing by it.
        if (ours <= 0) continue;
        // The peer's time over the library's: 30 ms against 20 ms gives 1.50, so above 1 the
        // library is faster. A peer without results, such as Wuffs when it is not built in, shows
        // 0.00.
        auto ratio = [&](const char* peer) { return reporter.Of(base + peer) / ours; };
        const int pixels = Pixels(file);
        // Seconds per decode turn into megapixels per second: 12,000,000 pixels in 0.06 s give
        // 200.0.
        std::printf("%-36s %10d %12.1f %10.2f %10.2f %10.2f\n", file.filename().c_str(), pixels, pixels / ours / 1e6,
                    ratio("wuffs"), ratio("giflib"), ratio("stb"));
    }
    benchmark::Shutdown();
    return 0;
}
