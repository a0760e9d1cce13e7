// Fixtures for the image-file tests, made and read by tools independent of
// the library: Pillow (under VISLIB_PYTHON, the interpreter CMake found) and ImageMagick (/usr/bin/convert).
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"

namespace vislib::test {

// A smooth 8-bit BGR pattern with every sample distinct enough to catch a
// swapped channel or a flipped row; width odd so image rows need padding.
inline cv::Mat GradientBgr(int width = 37, int height = 23) {
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(40 + 3 * (x + y)),
                                                  static_cast<uchar>(20 + 9 * y),
                                                  static_cast<uchar>(10 + 6 * x));
    return image;
}

// The standard luminance of a BGR pattern, rounded.
inline cv::Mat Luminance(const cv::Mat& bgr) {
    cv::Mat grey(bgr.rows, bgr.cols, CV_8UC1);
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            grey.at<uchar>(y, x) =
                static_cast<uchar>(0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2] + 0.5);
        }
    return grey;
}

// A binary PPM (P6) or PGM (P5) written by hand: the tools' common input.
inline void WritePnm(const std::string& path, const cv::Mat& image) {
    std::ofstream out(path, std::ios::binary);
    out << (image.channels() == 1 ? "P5" : "P6") << "\n" << image.cols << " " << image.rows << "\n255\n";
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
            if (image.channels() == 1) {
                out.put(static_cast<char>(image.at<uchar>(y, x)));
            } else {
                const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
                out.put(static_cast<char>(p[2])).put(static_cast<char>(p[1])).put(static_cast<char>(p[0]));
            }
        }
}

// A standard (type 1) 24-bit Sun raster written by hand: BGR samples, rows
// padded to 16 bits. ImageMagick writes type 3 (RGB), which OpenCV 4.6's
// reader refuses.
inline void WriteSunRaster(const std::string& path, const cv::Mat& bgr) {
    const int rowBytes = bgr.cols * 3 + (bgr.cols * 3) % 2;
    std::ofstream out(path, std::ios::binary);
    const auto word = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) out.put(static_cast<char>(value >> shift));
    };
    for (uint32_t value : {0x59A66A95u, uint32_t(bgr.cols), uint32_t(bgr.rows), 24u,
                           uint32_t(rowBytes * bgr.rows), 1u, 0u, 0u})
        word(value);
    for (int y = 0; y < bgr.rows; ++y) {
        out.write(reinterpret_cast<const char*>(bgr.ptr(y)), bgr.cols * 3);
        if (rowBytes > bgr.cols * 3) out.put(0);
    }
}

// Runs a Python program under the interpreter that has Pillow.
inline bool RunPython(const std::string& program) {
    const std::string command = VISLIB_PYTHON " -c '" + program + "'";
    return std::system(command.c_str()) == 0;
}

inline bool RunConvert(const std::string& arguments) {
    const std::string command = "/usr/bin/convert " + arguments;
    return std::system(command.c_str()) == 0;
}

// Pillow's reading of each file: 1 channel for grey files, BGR for colour,
// BGRA with alpha; an empty Mat for a file Pillow cannot read. One Python
// run for all of them.
inline std::vector<cv::Mat> PillowReadAll(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) list += "\"" + path + "\", ";
    RunPython(
        "from PIL import Image\n"
        "for p in [" + list + "]:\n"
        "    try:\n"
        "        im = Image.open(p); im.load()\n"
        "        if im.mode not in (\"L\", \"RGB\", \"RGBA\"): im = im.convert(\"RGB\")\n"
        "        open(p + \".raw\", \"wb\").write(b\"%s %d %d\\n\" % (im.mode.encode(), im.width, im.height) + im.tobytes())\n"
        "    except Exception:\n"
        "        pass\n");
    std::vector<cv::Mat> images;
    for (const std::string& path : paths) {
        const std::string raw = path + ".raw";
        const std::vector<unsigned char> bytes = ReadBytes(raw);
        std::remove(raw.c_str());
        const auto newline = std::find(bytes.begin(), bytes.end(), '\n');
        std::istringstream header(std::string(bytes.begin(), newline));
        std::string mode;
        int width = 0, height = 0;
        header >> mode >> width >> height;
        const int channels = mode == "L" ? 1 : mode == "RGB" ? 3 : 4;
        cv::Mat image(height, width, CV_8UC(channels));
        if (newline == bytes.end() ||
            static_cast<size_t>(bytes.end() - newline - 1) != image.total() * image.elemSize()) {
            images.emplace_back();
            continue;
        }
        std::copy(newline + 1, bytes.end(), image.data);
        if (channels == 3) cv::cvtColor(image, image, cv::COLOR_RGB2BGR);
        if (channels == 4) cv::cvtColor(image, image, cv::COLOR_RGBA2BGRA);
        images.push_back(image);
    }
    return images;
}

inline cv::Mat PillowRead(const std::string& path) { return PillowReadAll({path})[0]; }

// The largest absolute difference between two arrays of one size and type,
// or -1 when their size, type or channel count differ.
inline double MaxDifference(const cv::Mat& have, const cv::Mat& want) {
    if (have.size() != want.size() || have.type() != want.type()) return -1;
    return cv::norm(have, want, cv::NORM_INF);
}

}  // namespace vislib::test
