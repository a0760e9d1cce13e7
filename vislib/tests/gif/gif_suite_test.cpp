// The reader on the public GIF decoder test suite of the test data:
// every case whose first frame is the file's first image, fully opaque, must
// decode to that frame, and every case that expects no frame must give null.
#include "common/image_holder.h"
#include "gif/gif_decoder.h"
#include "gif/gif_read.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vislib::test {
namespace {

// Each name is that of a .conf file without its ending; the input and the wanted frame are looked
// up in it.
const char* const kFirstFrameCases[] = {
    "depth1", "depth2", "depth3", "depth4", "depth5", "depth6", "depth7", "depth8", "four-colors",
    "local-color-table", "no-global-color-table", "invalid-background", "all-reds", "all-greens",
    "all-blues", "interlace", "extra-pixels", "extra-data", "no-clear", "many-clears", "double-clears",
    "max-width", "max-height", "4095-codes-clear", "4095-codes", "255-codes", "large-codes", "max-codes",
    "invalid-transparent", "disabled-transparent", "unset-transparent", "loop-infinite", "loop-once",
    "loop-max", "loop-buffer", "loop-buffer_max", "loop-animexts", "comment", "large-comment",
    "nul-comment", "invalid-ascii-comment", "invalid-utf8-comment", "xmp-data", "xmp-data-empty",
    "icc-color-profile", "icc-color-profile-empty", "unknown-extension", "unknown-application-extension",
    "nul-application-extension", "gif87a", "animation", "animation-speed", "animation-no-delays",
    "animation-zero-delays", "dispose-none", "dispose-keep", "animation-multi-image",
    "animation-multi-image-explicit-zero-delay", "gif87a-animation",
};

// Each with the reason the reader gives: the rule the case breaks.
const struct {
    const char* name;
    // Must match the reader's text exactly, so rewording a reason means changing it here as well.
    const char* reason;
} kNoFrameCases[] = {
    {"zero-width", "empty screen"},
    {"zero-height", "empty screen"},
    {"zero-size", "empty screen"},
    {"overflow-codes", "bad code size"},
    {"overflow-codes-max", "bad code size"},
    {"invalid-code", "first code after a reset not a literal"},
    {"max-size", "screen too large"},
};

std::filesystem::path Suite() { return TestData() / "gif-suite"; }

// The suite's .conf: "key = value" lines under [section] headers.
std::map<std::string, std::string> ReadConf(const std::string& name) {
    // A file that can't be opened leaves the map empty. The callers notice by asserting that
    // config.input is there.
    std::ifstream in(Suite() / (name + ".conf"));
    std::map<std::string, std::string> values;
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.starts_with("[")) {
            // For "[config]" the bracket is at 7, so 6 characters from position 1 give "config".
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        // Only the first equals sign divides the line, so a value may contain more of them. Lines
        // without one, such as blank lines, are skipped.
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Strips spaces only. For text of nothing but spaces the first erase removes it all, and
        // the second then works from 0 on an empty string.
        auto trim = [](std::string text) {
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            return text;
        };
        // "width = 10" under [config] is stored as config.width. An empty value is kept as an
        // empty string, which the cases without frames depend on.
        values[section + "." + trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    return values;
}

// The first frame as RGBA rows, from its .rgba or .png file.
cv::Mat FirstFrame(const std::map<std::string, std::string>& conf) {
    std::string frames = conf.at("config.frames");
    // With a single frame there is no comma, and substr then takes the whole text.
    std::string first = frames.substr(0, frames.find(','));
    int width = std::stoi(conf.at("config.width"));
    int height = std::stoi(conf.at("config.height"));
    if (conf.contains(first + ".pixels")) {
        std::ifstream in(Suite() / conf.at(first + ".pixels"), std::ios::binary);
        // A newly made matrix has no gaps between its rows, so one read can fill it all.
        cv::Mat rgba(height, width, CV_8UC4);
        in.read(reinterpret_cast<char*>(rgba.data), std::streamsize(rgba.total() * 4));
        // A file that is too short sets the stream's fail state. The empty matrix then stops the
        // case at the caller's ASSERT instead of comparing half a frame.
        return in ? rgba : cv::Mat();
    }
    // Unchanged keeps an alpha channel, which the caller checks. Three-channel files get alpha 255
    // below; a missing file or another channel count leaves the result empty.
    cv::Mat bgra = cv::imread((Suite() / conf.at(first + ".image")).string(), cv::IMREAD_UNCHANGED);
    cv::Mat rgba;
    if (bgra.channels() == 4) cv::cvtColor(bgra, rgba, cv::COLOR_BGRA2RGBA);
    if (bgra.channels() == 3) cv::cvtColor(bgra, rgba, cv::COLOR_BGR2RGBA);
    return rgba;
}

// A case's ASSERT ends that case only; the image is released by its holder.
void ExpectFirstFrame(const char* name) {
    auto conf = ReadConf(name);
    ASSERT_TRUE(conf.contains("config.input"));
    cv::Mat want = FirstFrame(conf);
    ASSERT_FALSE(want.empty());
    // The temporary path lives until the end of this whole statement, so the pointer from c_str
    // holds during the load.
    const ImageHolder image(LoadGif((Suite() / conf.at("config.input")).c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, want.cols);
    EXPECT_EQ(image->height, want.rows);
    // Three wrong pixels are reported at most, so a frame that is wrong throughout doesn't flood
    // the log. The loops stop at the smaller of both sizes, since a size mismatch above doesn't
    // end the case.
    int mismatches = 0;
    for (int y = 0; y < std::min(image->height, want.rows) && mismatches < 3; ++y)
        for (int x = 0; x < std::min(image->width, want.cols) && mismatches < 3; ++x) {
            auto* bgr = reinterpret_cast<const uint8_t*>(image->imageData + y * image->widthStep + 3 * x);
            cv::Vec4b rgba = want.at<cv::Vec4b>(y, x);
            // The reader's image has no alpha to compare, so a frame that isn't opaque can't be
            // judged by this test and ends the case.
            ASSERT_EQ(rgba[3], 255) << "the suite's frame is not opaque at (" << x << ", " << y << ")";
            if (bgr[2] != rgba[0] || bgr[1] != rgba[1] || bgr[0] != rgba[2]) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): have rgb " << int(bgr[2]) << ","
                              << int(bgr[1]) << "," << int(bgr[0]) << ", want " << int(rgba[0]) << ","
                              << int(rgba[1]) << "," << int(rgba[2]);
                ++mismatches;
            }
        }
}

TEST(GifSuite, FirstFrameCasesDecodeToTheirFrame) {
    for (const char* name : kFirstFrameCases) {
        SCOPED_TRACE(name);
        ExpectFirstFrame(name);
    }
}

void ExpectNoFrame(const char* name, const char* reason) {
    auto conf = ReadConf(name);
    ASSERT_TRUE(conf.contains("config.input"));
    // The key must be present but empty; if it were absent, at would throw.
    EXPECT_EQ(conf.at("config.frames"), "");
    // Kept in a variable because the pointer is used in two calls.
    const std::string path = Suite() / conf.at("config.input");
    EXPECT_EQ(LoadGif(path.c_str()), nullptr);
    // Compares the text and not the addresses. A null reason, meaning the file did read, fails the
    // check without being dereferenced.
    EXPECT_STREQ(GifFailureReason(path.c_str()), reason) << "reason";
}

TEST(GifSuite, NoFrameCasesGiveNull) {
    for (const auto& row : kNoFrameCases) {
        SCOPED_TRACE(row.name);
        ExpectNoFrame(row.name, row.reason);
    }
}

}  // namespace
}  // namespace vislib::test
