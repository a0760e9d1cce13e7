// The library's JPEG decoding against OpenCV's own reader: the same pixels,
// channels and size for every loading flag, over JPEG files made in the test
// from the suite's pictures in the encodings cameras and tools write.
#include "common/image_holder.h"
#include "image_fixtures.h"
#include "test_support.h"
#include "vislib.h"

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace vislib::test {
namespace {

// The suite's real pictures (GIF) and a few of its PNGs, as BGR.
std::vector<cv::Mat> SourcePictures() {
    std::vector<cv::Mat> pictures = {GradientBgr(), GradientBgr(640, 481)};
    for (const char* name : {"gif-real/harvesters.gif", "gif-real/hibiscus.regular.gif", "gif-real/hat.gif",
                             "gif-real/bricks-gray.gif", "gif-suite/all-reds.png"}) {
        ImageHolder image(cvLoadImage((TestData() / name).c_str(), 1));
        if (image) pictures.push_back(cv::cvarrToMat(image.get()).clone());
    }
    return pictures;
}

struct Encoding {
    const char* name;
    const char* cjpegOptions;  // empty: OpenCV's encoder at quality 90
    bool grey;
};

constexpr Encoding kEncodings[] = {
    {"opencv q90", "", false},
    {"4:2:0 q75", "-quality 75 -sample 2x2", false},
    {"4:2:2 q85", "-quality 85 -sample 2x1", false},
    {"4:4:4 q100", "-quality 100 -sample 1x1", false},
    {"progressive", "-quality 80 -progressive", false},
    {"restart markers", "-quality 80 -restart 2", false},
    {"arithmetic", "-quality 80 -arithmetic", false},
    {"optimised tables", "-quality 60 -optimize", false},
    {"grey", "-quality 90 -grayscale", false},
    {"grey source", "-quality 90", true},
};

TEST(JpegDecode, PixelsAreOpenCvsForEveryFlagAndEncoding) {
    TempDir folder;
    const std::vector<cv::Mat> pictures = SourcePictures();
    ASSERT_GE(pictures.size(), 6u);
    int compared = 0;
    // A case's ASSERT ends that case only: every case is reported.
    const auto checkFlags = [&](const std::string& jpeg, int flags) {
        const int imreadFlags = flags < 0 ? cv::IMREAD_UNCHANGED : flags | cv::IMREAD_IGNORE_ORIENTATION;
        const cv::Mat want = cv::imread(jpeg, imreadFlags);
        ImageHolder image(cvLoadImage(jpeg.c_str(), flags));
        ASSERT_TRUE(image);
        EXPECT_EQ(MaxDifference(cv::cvarrToMat(image.get()), want), 0);
        ++compared;
    };
    const auto checkEncoding = [&](const cv::Mat& picture, const Encoding& encoding) {
        const std::string jpeg = folder.file("picture.jpg");
        cv::Mat source = picture;
        if (encoding.grey) source = Luminance(source);
        if (!*encoding.cjpegOptions) {
            ASSERT_TRUE(cv::imwrite(jpeg, source, {cv::IMWRITE_JPEG_QUALITY, 90}));
        } else {
            const std::string pnm = folder.file("picture.pnm");
            WritePnm(pnm, source);
            const std::string command =
                std::string("/usr/bin/cjpeg ") + encoding.cjpegOptions + " " + pnm + " > " + jpeg;
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        for (int flags : {-1, 0, 1, 2, 4, 6}) {
            SCOPED_TRACE("flags " + std::to_string(flags));
            checkFlags(jpeg, flags);
        }
    };
    for (size_t p = 0; p < pictures.size(); ++p) {
        for (const Encoding& encoding : kEncodings) {
            SCOPED_TRACE("picture " + std::to_string(p) + ", " + encoding.name);
            checkEncoding(pictures[p], encoding);
        }
    }
    EXPECT_EQ(compared, static_cast<int>(pictures.size() * std::size(kEncodings) * 6));
}

// Four-component files, converted by OpenCV's own formula.
TEST(JpegDecode, CmykFilesAreOpenCvsPixels) {
    TempDir folder;
    const std::string pnm = folder.file("picture.ppm");
    WritePnm(pnm, GradientBgr(64, 40));
    const std::string jpeg = folder.file("cmyk.jpg");
    ASSERT_TRUE(RunConvert(pnm + " -colorspace CMYK -quality 90 " + jpeg));
    // A flag's ASSERT ends that flag only: every flag is reported.
    const auto checkFlags = [&](int flags) {
        const cv::Mat want = cv::imread(jpeg, flags < 0 ? cv::IMREAD_UNCHANGED : flags | cv::IMREAD_IGNORE_ORIENTATION);
        ImageHolder image(cvLoadImage(jpeg.c_str(), flags));
        ASSERT_TRUE(image);
        EXPECT_EQ(MaxDifference(cv::cvarrToMat(image.get()), want), 0);
    };
    for (int flags : {-1, 0, 1}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        checkFlags(flags);
    }
}

}  // namespace
}  // namespace vislib::test
