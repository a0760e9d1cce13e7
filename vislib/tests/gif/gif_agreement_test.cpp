// The reader against an independent decoder: GIFs written here by other
// encoders (ImageMagick, gifsicle, Pillow, ffmpeg) from fixed-seed content,
// and the real files of the test data, give the same pixels as giflib's first image
// through its colour map.
#include "gif_builder.h"
#include "gif/gif_read.h"
#include "test_support.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace vislib::test {
namespace {

// giflib's first image as rows of RGB, or empty when giflib cannot read it.
struct Decoded {
    // Both sizes stay 0 and pixels stays empty on failure; callers test pixels.empty() to learn
    // that giflib gave no image.
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

Decoded GiflibFirstImage(const std::string& path) {
    Decoded decoded;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return decoded;
    // DGifSlurp reads the whole file, so an error in a later image also leaves the result empty,
    // even where the first one decoded.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        // An image's own colour map wins over the screen's; either may be null, so map can be null
        // too.
        const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        decoded.width = first.ImageDesc.Width;
        decoded.height = first.ImageDesc.Height;
        for (int i = 0; i < decoded.width * decoded.height; ++i) {
            int index = first.RasterBits[i];
            // An index past the end of the map, or a file with no map at all, counts as black, and
            // the reader is held to the same.
            if (map && index < map->ColorCount) {
                const GifColorType& color = map->Colors[index];
                decoded.pixels.push_back({color.Red, color.Green, color.Blue});
            } else {
                decoded.pixels.push_back({0, 0, 0});
            }
        }
    }
    // Closing frees the saved images and colour maps, so the pixels have to be copied out by now.
    DGifCloseFile(gif, &error);
    return decoded;
}

::testing::AssertionResult AgreesWithGiflib(const std::string& path) {
    Decoded want = GiflibFirstImage(path);
    IplImage* image = LoadGif(path.c_str());
    if (want.pixels.empty()) {
        // Noted before the release, which sets the pointer to null.
        bool null = image == nullptr;
        cvReleaseImage(&image);
        if (null) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "giflib cannot read it, the reader gives an image";
    }
    if (!image) return ::testing::AssertionFailure() << "no image; giflib gives " << want.width << "x" << want.height;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    // Sizes come first because the loops below index both pictures by giflib's width and height.
    if (image->width != want.width || image->height != want.height) {
        result = ::testing::AssertionFailure() << "size: have " << image->width << "x" << image->height << ", want "
                                               << want.width << "x" << want.height;
    } else {
        // Testing result in both loops stops at the first differing pixel, so the message names
        // just that one.
        for (int y = 0; y < want.height && result; ++y)
            for (int x = 0; x < want.width && result; ++x) {
                // Rows start widthStep bytes apart, which can be more than 3 * width, and samples
                // lie blue first; giflib's pixels are packed without padding.
                auto* bgr = reinterpret_cast<const uint8_t*>(image->imageData + y * image->widthStep + 3 * x);
                Rgb have{bgr[2], bgr[1], bgr[0]};
                Rgb wanted = want.pixels[y * want.width + x];
                if (have != wanted)
                    result = ::testing::AssertionFailure()
                             << "pixel (" << x << ", " << y << "): have rgb " << int(have.red) << ","
                             << int(have.green) << "," << int(have.blue) << ", want " << int(wanted.red) << ","
                             << int(wanted.green) << "," << int(wanted.blue);
            }
    }
    cvReleaseImage(&image);
    return result;
}

// A photo-like source: smooth colour gradients with fixed-seed noise, as PPM.
void WriteSource(const std::string& path, int width, int height, unsigned seed) {
    // The standard fixes mt19937's sequence, so a seed gives the same picture everywhere; a
    // library distribution would not promise that.
    std::mt19937 random(seed);
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int noise = int(random() % 48);
            // Sums over 255 wrap instead of saturating: at x = 210 of 211 the gradient is 253, and
            // noise 47 makes 300, stored as 44. Hard edges therefore break up the smooth ramps.
            ppm.push_back(char((x * 255 / width + noise) & 0xFF));
            ppm.push_back(char((y * 255 / height + noise / 2) & 0xFF));
            ppm.push_back(char(((x + y) * 3 + noise) & 0xFF));
        }
    WriteBytes(path, std::vector<uint8_t>(ppm.begin(), ppm.end()));
}

struct Encoder {
    // Also the stem of the output files, which go unquoted into a shell command, so it must hold
    // no spaces.
    std::string name;
    std::string command;  // {src} is the PPM source, {gif} the output; ImageMagick's GIF is {im}
};

// Replaces every occurrence, searching from the start each time, so a value containing its own key
// would loop forever. The match is case-sensitive: COLORS changes "colors=COLORS" to "colors=256".
std::string Fill(std::string command, const std::string& key, const std::string& value) {
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
    return command;
}

TEST(GifAgreement, FilesOfOtherEncodersMatchGiflib) {
    const std::string convert = "/usr/bin/convert -quiet {src} ";
    const std::string pillow =
        VISLIB_PYTHON " -c \"import sys; from PIL import Image; "
        "im = Image.open(sys.argv[1]).convert('P', palette=Image.ADAPTIVE, colors=COLORS); "
        "im.save(sys.argv[2], interlace=INTERLACE)\" {src} {gif}";
    // The Pillow rows fill COLORS and INTERLACE here, while the names in braces wait for
    // checkEncoder. The ffmpeg rows generate their own pictures and don't use {src}.
    const std::vector<Encoder> encoders = {
        {"ImageMagick2", convert + "-colors 2 gif:{gif}"},
        {"ImageMagick4", convert + "-colors 4 gif:{gif}"},
        {"ImageMagick16", convert + "-colors 16 gif:{gif}"},
        {"ImageMagick100NoDither", convert + "+dither -colors 100 gif:{gif}"},
        {"ImageMagick256", convert + "-colors 256 gif:{gif}"},
        {"ImageMagick256Interlaced", convert + "-colors 256 -interlace GIF gif:{gif}"},
        {"ImageMagick7Interlaced", convert + "-colors 7 -interlace GIF gif:{gif}"},
        {"GifsicleOptimised", convert + "-colors 256 gif:{im} && /usr/bin/gifsicle -O3 {im} -o {gif}"},
        {"GifsicleReducedInterlaced",
         convert + "-colors 256 gif:{im} && /usr/bin/gifsicle --colors 32 --interlace {im} -o {gif}"},
        {"Pillow256Interlaced", Fill(Fill(pillow, "COLORS", "256"), "INTERLACE", "True")},
        {"Pillow3", Fill(Fill(pillow, "COLORS", "3"), "INTERLACE", "False")},
        {"FfmpegTestPattern",
         "/usr/bin/ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=1 -frames:v 1 {gif}"},
        {"FfmpegPaletteUse",
         "/usr/bin/ffmpeg -loglevel error -y -f lavfi -t 1 -i mandelbrot=size=150x100:rate=1 -frames:v 1 "
         "-filter_complex \"split[a][b];[a]palettegen[p];[b][p]paletteuse\" {gif}"},
    };
    TempDir dir;
    const std::string source = dir.file("source.ppm");
    WriteSource(source, 211, 157, 42);
    // An encoder's ASSERT ends that encoder only: every encoder is reported.
    const auto checkEncoder = [&](const Encoder& encoder) {
        const std::string gif = dir.file(encoder.name + ".gif");
        // A key that a command lacks leaves it unchanged, so {im} matters to the gifsicle rows
        // only.
        std::string command = Fill(Fill(Fill(encoder.command, "{src}", source), "{gif}", gif), "{im}",
                                   dir.file(encoder.name + "-im.gif"));
        // A missing tool gives a non-zero status too, so it fails the test rather than skipping
        // the row.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Needed because AgreesWithGiflib also succeeds when neither decoder can read the file,
        // which would hide a bad encoder run.
        ASSERT_FALSE(GiflibFirstImage(gif).pixels.empty()) << "giflib cannot read " << gif;
        EXPECT_TRUE(AgreesWithGiflib(gif));
    };
    for (const Encoder& encoder : encoders) {
        SCOPED_TRACE(encoder.name);
        checkEncoder(encoder);
    }
}

TEST(GifAgreement, RealFilesMatchGiflib) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestData() / "gif-real")) {
        // The comparison is case-sensitive, and subfolders are not entered.
        if (entry.path().extension() != ".gif") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Unlike the encoder test, a file that giflib cannot read passes here as long as the
        // reader returns null.
        EXPECT_TRUE(AgreesWithGiflib(entry.path().string()));
        ++files;
    }
    // Without this count, a folder holding no GIFs would pass with nothing compared.
    EXPECT_GT(files, 0) << "no files in " << (TestData() / "gif-real");
}

}  // namespace
}  // namespace vislib::test
