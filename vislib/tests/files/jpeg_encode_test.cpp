// The library's JPEG saving against OpenCV's own encoder: the same bytes for
// every quality, channel count and row order, over the suite's pictures.
#include "common/image_holder.h"
#include "image_fixtures.h"
#include "test_support.h"
#include "vislib.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>
#include <vector>

namespace vislib::test {
namespace {

std::vector<cv::Mat> SourcePictures() {
    std::vector<cv::Mat> pictures = {GradientBgr(), GradientBgr(641, 479)};
    for (const char* name : {"gif-real/harvesters.gif", "gif-real/hat.gif", "gif-suite/all-reds.png"}) {
        ImageHolder image(cvLoadImage((TestData() / name).c_str(), 1));
        if (image) pictures.push_back(cv::cvarrToMat(image.get()).clone());
    }
    return pictures;
}

cv::Mat WithChannels(const cv::Mat& bgr, int channels) {
    cv::Mat converted;
    if (channels == 1) cv::cvtColor(bgr, converted, cv::COLOR_BGR2GRAY);
    else if (channels == 4) cv::cvtColor(bgr, converted, cv::COLOR_BGR2BGRA);
    else converted = bgr.clone();
    if (channels == 4) {  // an alpha that varies, which the file must not depend on
        for (int y = 0; y < converted.rows; ++y)
            for (int x = 0; x < converted.cols; ++x) converted.at<cv::Vec4b>(y, x)[3] = static_cast<uchar>(x * 7 + y);
    }
    return converted;
}

// How the pixels reach cvSaveImage: an image (top-down, or bottom-up with
// its rows stored last first), a matrix, or a region of a larger image.
enum class Layout { Image, BottomUpImage, Matrix, Region };
constexpr Layout kLayouts[] = {Layout::Image, Layout::BottomUpImage, Layout::Matrix, Layout::Region};
constexpr const char* kLayoutNames[] = {"image", "bottom-up image", "matrix", "region"};

// The array cvSaveImage gets for the upright pixels in that layout.
std::unique_ptr<CvArr, void (*)(CvArr*)> ArrayOf(const cv::Mat& upright, Layout layout) {
    const auto releaseImage = [](CvArr* arr) { auto* image = static_cast<IplImage*>(arr); cvReleaseImage(&image); };
    const auto releaseMat = [](CvArr* arr) { auto* mat = static_cast<CvMat*>(arr); cvReleaseMat(&mat); };
    if (layout == Layout::Matrix) {
        CvMat* mat = cvCreateMat(upright.rows, upright.cols, upright.type());
        cv::Mat view = cv::cvarrToMat(mat);
        upright.copyTo(view);
        return {mat, releaseMat};
    }
    const int margin = layout == Layout::Region ? 3 : 0;
    IplImage* image = cvCreateImage(cvSize(upright.cols + margin, upright.rows + margin), IPL_DEPTH_8U, upright.channels());
    cvSet(image, cvScalarAll(77));
    if (layout == Layout::Region) cvSetImageROI(image, cvRect(2, 1, upright.cols, upright.rows));
    cv::Mat view = cv::cvarrToMat(image);
    if (layout == Layout::BottomUpImage) {
        image->origin = IPL_ORIGIN_BL;
        cv::flip(upright, view, 0);
    } else {
        upright.copyTo(view);
    }
    return {image, releaseImage};
}

TEST(JpegEncode, BytesAreOpenCvsForEveryQualityChannelsAndLayout) {
    TempDir folder;
    const std::string path = folder.file("saved.jpg");
    const std::vector<cv::Mat> pictures = SourcePictures();
    ASSERT_GE(pictures.size(), 4u);
    // A case's ASSERT ends that case only: every case is reported.
    const auto checkLayout = [&](const cv::Mat& upright, Layout layout, const std::vector<uchar>& want) {
        const auto arr = ArrayOf(upright, layout);
        ASSERT_EQ(cvSaveImage(path.c_str(), arr.get()), 1);
        const std::vector<unsigned char> have = ReadBytes(path);
        EXPECT_TRUE(have == want) << "size: have " << have.size() << ", want " << want.size();
    };
    const auto checkQuality = [&](size_t p, int channels, const cv::Mat& upright, int quality) {
        const std::string name = "picture " + std::to_string(p) + ", " + std::to_string(channels) +
                                 " channels, quality " + std::to_string(quality);
        std::vector<uchar> want;
        ASSERT_TRUE(cv::imencode(".jpg", upright, want, {cv::IMWRITE_JPEG_QUALITY, quality})) << name;
        cvSetJpegQuality(quality);
        for (Layout layout : kLayouts) {
            SCOPED_TRACE(name + ", " + kLayoutNames[static_cast<int>(layout)]);
            checkLayout(upright, layout, want);
        }
    };
    for (size_t p = 0; p < pictures.size(); ++p) {
        for (int channels : {1, 3, 4}) {
            const cv::Mat upright = WithChannels(pictures[p], channels);
            for (int quality : {-5, 0, 1, 50, 95, 100, 150}) checkQuality(p, channels, upright, quality);
        }
    }
    cvSetJpegQuality(95);
}

// Deeper samples go through OpenCV's own conversion to 8 bits first.
TEST(JpegEncode, DeepSamplesAreOpenCvsBytes) {
    TempDir folder;
    const std::string path = folder.file("deep.jpg");
    cv::Mat deep;
    GradientBgr(64, 40).convertTo(deep, CV_16U, 3.0);
    CvMat* mat = cvCreateMat(deep.rows, deep.cols, deep.type());
    cv::Mat view = cv::cvarrToMat(mat);
    deep.copyTo(view);
    ASSERT_EQ(cvSaveImage(path.c_str(), mat), 1);
    cvReleaseMat(&mat);
    std::vector<uchar> want;
    ASSERT_TRUE(cv::imencode(".jpg", deep, want, {cv::IMWRITE_JPEG_QUALITY, 95}));
    EXPECT_TRUE(ReadBytes(path) == want);
}

}  // namespace
}  // namespace vislib::test
