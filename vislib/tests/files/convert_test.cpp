// cvConvertImage: every supported source and destination layout with the
// flip and swap flags, against a per-pixel model; in place; the refusals.
#include "common/error.h"
#include "common/image_holder.h"
#include "test_support.h"
#include "vislib.h"

#include <opencv2/core.hpp>

#include <memory>

namespace vislib::test {
namespace {

// A 5 x 3 image whose samples all differ: sample c of (x, y) is 5x + 20y + 55c + 1.
ImageHolder Pattern(int channels) {
    // The largest sample, at x 4, y 2 in a fourth channel, is 20 + 40 + 165 + 1 = 226, so the
    // formula stays within 8 bits. Rows are addressed through widthStep because 5 pixels do not
    // fill a padded row.
    ImageHolder image(cvCreateImage(cvSize(5, 3), IPL_DEPTH_8U, channels));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < channels; ++c)
                image->imageData[y * image->widthStep + x * channels + c] = static_cast<char>(5 * x + 20 * y + 55 * c + 1);
    return image;
}

// What a destination sample should be, from the source sample model.
int Expected(int sourceChannels, int destChannels, int flags, int x, int y, int c) {
    // The flip mirrors the three rows: destination row 0 reads source row 2, and row 1 stays where
    // it is.
    const int sourceY = (flags & CV_CVTIMG_FLIP) ? 2 - y : y;
    auto sample = [&](int channel) {
        // A grey source has one channel to offer, so each destination channel reads it and the
        // swap flag changes nothing. Otherwise the swap exchanges channels 0 and 2 and leaves 1
        // alone.
        if (sourceChannels == 1) channel = 0;
        else if ((flags & CV_CVTIMG_SWAP_RB) && channel != 1) channel = 2 - channel;
        return 5 * x + 20 * sourceY + 55 * channel + 1;
    };
    if (destChannels == 3) return sample(c);
    if (sourceChannels == 1) return sample(0);
    // The weights are for blue, green and red, and the 0.5 rounds to nearest. Pixel (0, 0) has
    // samples 1, 56 and 111, giving 66.175 and so 66; with the swap they are weighted as 111, 56
    // and 1, giving 45.825 and so 46. The swap flag therefore matters for grey results too.
    return static_cast<int>(0.114 * sample(0) + 0.587 * sample(1) + 0.299 * sample(2) + 0.5);
}

::testing::AssertionResult Matches(const IplImage* dest, int sourceChannels, int flags) {
    for (int y = 0; y < dest->height; ++y)
        for (int x = 0; x < dest->width; ++x)
            for (int c = 0; c < dest->nChannels; ++c) {
                // imageData holds plain char, which may be signed, so without the cast a sample
                // such as 226 could read as -30.
                const int have = static_cast<unsigned char>(dest->imageData[y * dest->widthStep + x * dest->nChannels + c]);
                const int want = Expected(sourceChannels, dest->nChannels, flags, x, y, c);
                // One step of difference is allowed where colour is weighted down to grey, since
                // rounding may differ there; plain copies and replicated grey must match exactly.
                if (std::abs(have - want) > (dest->nChannels == 1 && sourceChannels > 1 ? 1 : 0))
                    return ::testing::AssertionFailure()
                           << "(" << x << ", " << y << ") channel " << c << ": have " << have << ", want " << want;
            }
    return ::testing::AssertionSuccess();
}

TEST(ConvertImage, EveryLayoutWithEveryFlag) {
    for (int sourceChannels : {1, 3, 4})
        for (int destChannels : {1, 3})
            for (int flags : {0, CV_CVTIMG_FLIP, CV_CVTIMG_SWAP_RB, CV_CVTIMG_FLIP | CV_CVTIMG_SWAP_RB}) {
                SCOPED_TRACE(std::to_string(sourceChannels) + " to " + std::to_string(destChannels) +
                             " channels, flags " + std::to_string(flags));
                ImageHolder source = Pattern(sourceChannels);
                ImageHolder dest(cvCreateImage(cvSize(5, 3), IPL_DEPTH_8U, destChannels));
                cvConvertImage(source.get(), dest.get(), flags);
                EXPECT_TRUE(Matches(dest.get(), sourceChannels, flags));
            }
}

TEST(ConvertImage, SameImageAsSourceAndDestination) {
    // Four channels are left out because source and destination are one image here, and four is
    // refused as a destination.
    for (int channels : {1, 3})
        for (int flags : {0, CV_CVTIMG_FLIP, CV_CVTIMG_SWAP_RB, CV_CVTIMG_FLIP | CV_CVTIMG_SWAP_RB}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, flags " + std::to_string(flags));
            ImageHolder image = Pattern(channels);
            cvConvertImage(image.get(), image.get(), flags);
            // The model computes the original samples from their formula, so no copy of the
            // overwritten image is needed. A flip that overwrote a row before reading it would
            // show: the first sample of row 0 must become 41 and that of row 2 must become 1.
            EXPECT_TRUE(Matches(image.get(), channels, flags));
        }
}

TEST(ConvertImage, MatrixDestination) {
    ImageHolder source = Pattern(1);
    // A matrix is sized rows first, so 3, 5 matches the 5 x 3 image. The sample checked below
    // comes from source row 2 at x 2: 10 + 40 + 1 = 51.
    CvMat* dest = cvCreateMat(3, 5, CV_8UC3);
    cvConvertImage(source.get(), dest, CV_CVTIMG_FLIP);
    EXPECT_EQ(dest->data.ptr[3 * 2 + 1], Expected(1, 3, CV_CVTIMG_FLIP, 2, 0, 1));  // row 0, x 2, channel 1
    cvReleaseMat(&dest);
}

// Four samples of one depth into 8 bits, grey and colour destinations alike.
TEST(ConvertImage, DeeperSamplesAreScaledIntoEightBits) {
    // The samples probe both ends and the rounding. For 16-bit unsigned, 383 / 256 is just under
    // 1.5 and gives 1, while 65535 / 256 is nearly 256 and must stay at 255. For floats, 0.25 x
    // 255 = 63.75 gives 64, and values outside 0 to 1 are clamped, not wrapped.
    const struct {
        const char* name;
        unsigned depth;  // the signed depths have the top bit set
        double samples[4];
        int want[4];
    } rows[] = {
        {"8-bit signed, +128", IPL_DEPTH_8S, {-128, -1, 0, 127}, {0, 127, 128, 255}},
        {"16-bit unsigned, x 1/256", IPL_DEPTH_16U, {0, 383, 51200, 65535}, {0, 1, 200, 255}},
        {"16-bit signed, x 1/256 +128", IPL_DEPTH_16S, {-32768, -256, 0, 32767}, {0, 127, 128, 255}},
        {"32-bit signed, x 1/256", IPL_DEPTH_32S, {-5, 383, 51200, 1 << 30}, {0, 1, 200, 255}},
        {"32-bit float, x 255", IPL_DEPTH_32F, {-1, 0.2, 0.25, 2}, {0, 51, 64, 255}},
        {"64-bit float, x 255", IPL_DEPTH_64F, {-1, 0.2, 0.25, 1}, {0, 51, 64, 255}},
    };
    for (const auto& row : rows) {
        ImageHolder source(cvCreateImage(cvSize(4, 1), static_cast<int>(row.depth), 1));
        // cvSet2D converts the double to the image's own depth, so one table of doubles serves all
        // six depths.
        for (int x = 0; x < 4; ++x) cvSet2D(source.get(), 0, x, cvScalarAll(row.samples[x]));
        for (int destChannels : {1, 3}) {
            SCOPED_TRACE(std::string(row.name) + " to " + std::to_string(destChannels) + " channels");
            ImageHolder dest(cvCreateImage(cvSize(4, 1), IPL_DEPTH_8U, destChannels));
            cvConvertImage(source.get(), dest.get(), 0);
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < destChannels; ++c)
                    EXPECT_EQ(static_cast<unsigned char>(dest->imageData[x * destChannels + c]), row.want[x])
                        << "sample " << x << " channel " << c;
        }
    }
}

TEST(ConvertImage, UnsupportedLayoutsRaise) {
    ImageHolder colour = Pattern(3);
    ImageHolder two = Pattern(2);
    ImageHolder four = Pattern(4);
    ImageHolder deep(cvCreateImage(cvSize(5, 3), IPL_DEPTH_16U, 3));
    ImageHolder small(cvCreateImage(cvSize(4, 3), IPL_DEPTH_8U, 3));
    // Each row breaks one rule and keeps the others, so the expected code and message can come
    // from one check only. The size row, for example, has valid depth and channels but is 4 wide
    // instead of 5.
    const struct {
        const char* name;
        const IplImage* source;
        IplImage* dest;
        int code;
        const char* message;
    } rows[] = {
        {"16-bit destination", colour.get(), deep.get(), -5, kMsgConvertDepth},
        {"two-channel source", two.get(), colour.get(), -15, kMsgConvertSourceChannels},
        {"four-channel destination", colour.get(), four.get(), -15, kMsgConvertDestChannels},
        {"other size", colour.get(), small.get(), -5, kMsgConvertSize},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(RaisesCvError([&] { cvConvertImage(row.source, row.dest, 0); }, row.code, "cvConvertImage",
                                  row.message));
    }
}

}  // namespace
}  // namespace vislib::test
