// Frames of known colours for the capture and writer tests: frame k has a
// top band of one solid colour and the rest another, so that both the order
// of frames and the order of rows can be checked after a codec.
#pragma once

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vislib::test {

inline constexpr int kVideoWidth = 64;   // multiples of 16: whole chroma blocks
inline constexpr int kVideoHeight = 48;
inline constexpr int kBandRows = 16;     // the top band
inline constexpr int kVideoFrames = 6;

inline cv::Vec3b PaletteColour(int index) {
    static const cv::Vec3b kPalette[] = {{0, 0, 255},   {0, 255, 0},   {255, 0, 0},
                                         {0, 255, 255}, {255, 255, 0}, {255, 0, 255},
                                         {255, 255, 255}, {0, 0, 0}};
    return kPalette[index % 8];
}
inline cv::Vec3b TopColour(int frame) { return PaletteColour(frame); }
inline cv::Vec3b BottomColour(int frame) { return PaletteColour(frame + 3); }

// Frame k, top-down BGR.
inline cv::Mat VideoFrame(int frame) {
    cv::Mat picture(kVideoHeight, kVideoWidth, CV_8UC3, cv::Scalar(BottomColour(frame)));
    picture.rowRange(0, kBandRows).setTo(cv::Scalar(TopColour(frame)));
    return picture;
}

// Pixel (x, row) counted from the top of the picture, whatever the image's origin.
inline cv::Vec3b UprightPixel(const IplImage* image, int x, int row) {
    const int stored = image->origin == IPL_ORIGIN_BL ? image->height - 1 - row : row;
    const auto* line = reinterpret_cast<const unsigned char*>(image->imageData) +
                       static_cast<size_t>(stored) * image->widthStep;
    return {line[3 * x], line[3 * x + 1], line[3 * x + 2]};
}

inline ::testing::AssertionResult NearColour(cv::Vec3b have, cv::Vec3b want, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(have[c] - want[c]) > tolerance)
            return ::testing::AssertionFailure()
                   << "channel " << c << ": have " << int(have[c]) << ", want " << int(want[c])
                   << " (tolerance " << tolerance << ")";
    }
    return ::testing::AssertionSuccess();
}

// Checks that the image is frame k of the fixtures: size, 8-bit BGR, the
// band at the top once read upright.
inline ::testing::AssertionResult IsVideoFrame(const IplImage* image, int frame, int tolerance) {
    if (!image) return ::testing::AssertionFailure() << "frame " << frame << ": null";
    if (image->width != kVideoWidth || image->height != kVideoHeight)
        return ::testing::AssertionFailure() << "frame " << frame << ": size " << image->width
                                             << "x" << image->height;
    if (image->depth != IPL_DEPTH_8U || image->nChannels != 3)
        return ::testing::AssertionFailure() << "frame " << frame << ": not 8-bit BGR";
    auto top = NearColour(UprightPixel(image, kVideoWidth / 2, kBandRows / 2), TopColour(frame),
                          tolerance);
    if (!top) return top << " (frame " << frame << ", top band)";
    auto bottom = NearColour(UprightPixel(image, kVideoWidth / 2, (kBandRows + kVideoHeight) / 2),
                             BottomColour(frame), tolerance);
    if (!bottom) return bottom << " (frame " << frame << ", bottom)";
    return ::testing::AssertionSuccess();
}

// Encodes the fixture frames with the ffmpeg program; codecArgs picks the
// codec ("-c:v mjpeg -q:v 2"). Returns whether the file was made.
inline bool EncodeWithFfmpeg(const std::string& path, const std::string& codecArgs,
                             int frames = kVideoFrames) {
    const std::string raw = path + ".bgr";
    {
        std::ofstream out(raw, std::ios::binary);
        for (int k = 0; k < frames; ++k) {
            cv::Mat picture = VideoFrame(k);
            out.write(reinterpret_cast<const char*>(picture.data),
                      static_cast<std::streamsize>(picture.total() * picture.elemSize()));
        }
    }
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt bgr24 -s " +
                                std::to_string(kVideoWidth) + "x" + std::to_string(kVideoHeight) +
                                " -r 10 -i '" + raw + "' " + codecArgs + " '" + path + "'";
    const bool made = std::system(command.c_str()) == 0;
    std::remove(raw.c_str());
    return made;
}

}  // namespace vislib::test
