// Image saving: the writer is chosen by the file name's extension. OpenCV
// 4.6 encodes into memory (8-bit JPEG: libjpeg-turbo, jpeg_encode.h, for
// the same bytes) and the library writes the bytes itself, checking
// every write, the flush and the close (imwrite can report success after a
// failed write, onto /dev/full for one). A name no writer takes goes to the
// GIF writer when it says GIF. Either writes to a temporary file that
// replaces the target only once complete, so a failed save keeps the file
// that was there (common/replace_file.h).
#include "common/error.h"
#include "common/file_holder.h"
#include "common/replace_file.h"
#include "gif/gif_entry.h"
#include "gif/gif_write.h"
#include "files/jpeg_encode.h"
#include "files/save_params.h"
#include "vislib.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace vislib {

namespace {

enum class ImageWriter { Bmp, Jpeg, Png, Pxm, SunRaster, Tiff };

struct WriterExtension {
    const char* extension;  // after the full stop, compared without regard to case
    ImageWriter writer;
};

constexpr WriterExtension kWriterExtensions[] = {
    {"bmp", ImageWriter::Bmp},  {"dib", ImageWriter::Bmp},        {"jpeg", ImageWriter::Jpeg},
    {"jpg", ImageWriter::Jpeg}, {"jpe", ImageWriter::Jpeg},       {"png", ImageWriter::Png},
    {"pbm", ImageWriter::Pxm},  {"pgm", ImageWriter::Pxm},        {"ppm", ImageWriter::Pxm},
    {"sr", ImageWriter::SunRaster}, {"ras", ImageWriter::SunRaster}, {"tiff", ImageWriter::Tiff},
    {"tif", ImageWriter::Tiff},
};

// The writer for the name's extension (after its last full stop), or null.
const ImageWriter* WriterForName(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (!dot) return nullptr;
    for (const WriterExtension& row : kWriterExtensions) {
        if (strcasecmp(dot + 1, row.extension) == 0) return &row.writer;
    }
    return nullptr;
}

// The extension OpenCV's encoder is asked for. The three PxM names share one
// writer that picks P5 or P6 by the channel count, as the reference release's
// did; OpenCV's ".pbm" would write one bit a pixel and its ".pgm" and ".ppm"
// refuse the other channel count.
const char* EncoderExtension(ImageWriter writer) {
    switch (writer) {
        case ImageWriter::Bmp: return ".bmp";
        case ImageWriter::Jpeg: return ".jpg";
        case ImageWriter::Png: return ".png";
        case ImageWriter::Pxm: return ".pnm";
        case ImageWriter::SunRaster: return ".ras";
        case ImageWriter::Tiff: return ".tif";
    }
    return "";
}

bool IsBottomUpImage(const CvArr* arr) {
    return CV_IS_IMAGE_HDR(arr) && static_cast<const IplImage*>(arr)->origin != IPL_ORIGIN_TL;
}

// The pixels in the layout the encoder takes: upright, and for the PxM
// writer without a fourth channel. A view of the caller's pixels when no
// change is needed, else a temporary copy.
cv::Mat EncoderInput(const CvArr* arr, const CvMat* mat, ImageWriter writer) {
    cv::Mat pixels = cv::cvarrToMat(mat);
    if (IsBottomUpImage(arr)) {
        cv::Mat upright;
        cv::flip(pixels, upright, 0);
        pixels = upright;
    }
    if (writer == ImageWriter::Pxm && pixels.channels() == 4) {
        cv::Mat colour;
        cv::cvtColor(pixels, colour, cv::COLOR_BGRA2BGR);
        pixels = colour;
    }
    return pixels;
}

constexpr size_t kEncodeHeadroom = 64 * 1024;  // bytes: headers, tables, incompressible data

// The encoded file, or false when OpenCV's encoder failed.
bool Encode(const cv::Mat& pixels, ImageWriter writer, const SaveParams& saveParams,
            std::vector<uchar>& bytes) {
    std::vector<int> params;
    if (writer == ImageWriter::Jpeg) params = {cv::IMWRITE_JPEG_QUALITY, saveParams.jpegQuality};
    if (writer == ImageWriter::Png && saveParams.pngCompression >= 0)
        params = {cv::IMWRITE_PNG_COMPRESSION, saveParams.pngCompression};
    // The encoders append in small pieces; room for the raw pixels up front
    // spares the regrowth copies. Pages are touched only as bytes arrive.
    bytes.reserve(pixels.total() * pixels.elemSize() + kEncodeHeadroom);
    try {
        return cv::imencode(EncoderExtension(writer), pixels, bytes, params);
    } catch (const cv::Exception&) {
        return false;
    }
}

// True only when every byte was written, flushed and the file closed.
bool WriteFileBytes(const char* path, const std::vector<uchar>& bytes) {
    FileHolder file(std::fopen(path, "wb"));
    if (!file) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
    if (std::fflush(file.get()) != 0) return false;
    return std::fclose(file.release()) == 0;
}

// 8-bit JPEG straight from the caller's rows, in the order the file wants.
bool EncodeJpegDirect(const CvArr* arr, const CvMat* mat, int quality, std::vector<uchar>& bytes) {
    const cv::Mat pixels = cv::cvarrToMat(mat);
    bytes.reserve(pixels.total() * pixels.elemSize() + kEncodeHeadroom);
    return EncodeJpeg(pixels, IsBottomUpImage(arr), quality, bytes);
}

bool EncodeFor(const CvArr* arr, const CvMat* mat, ImageWriter writer, const SaveParams& params,
               std::vector<uchar>& bytes) {
    if (writer == ImageWriter::Jpeg && CV_MAT_DEPTH(mat->type) == CV_8U)
        return EncodeJpegDirect(arr, mat, params.jpegQuality, bytes);
    return Encode(EncoderInput(arr, mat, writer), writer, params, bytes);
}

int SaveWithWriter(const char* path, const CvArr* arr, const CvMat* mat, ImageWriter writer,
                   const SaveParams& params) {
    std::vector<uchar> bytes;
    const auto write = [&](const char* writePath) { return WriteFileBytes(writePath, bytes); };
    if (!EncodeFor(arr, mat, writer, params, bytes) || !WriteReplacing(path, write)) {
        VISLIB_RAISE(kErrGeneric, "cvSaveImage", kMsgCouldNotSave);
        return 0;
    }
    return 1;
}

// The GIF writer reads image headers only: a matrix gets an image header
// over its pixels. It reads a bottom-up image's rows in their upright order
// itself, so the caller's image is only read.
int SaveWithGifWriter(const char* path, const CvArr* arr) {
    IplImage header;
    const IplImage* image = CV_IS_IMAGE_HDR(arr) ? static_cast<const IplImage*>(arr) : cvGetImage(arr, &header);
    return WriteReplacing(path, [&](const char* writePath) { return SaveGif(writePath, image) == 1; }) ? 1 : 0;
}

}  // namespace

}  // namespace vislib

extern "C" int cvSaveImage(const char* filename, const CvArr* image, const int* params) {
    using namespace vislib;
    if (!filename || !*filename) {
        VISLIB_RAISE(kErrNullPointer, "cvSaveImage", kMsgNullFilename);
        return 0;
    }
    CvMat header;
    int coi = 0;  // a channel of interest is no error here; the writers take every channel
    const CvMat* mat = cvGetMat(image, &header, &coi);
    const int channels = CV_MAT_CN(mat->type);
    if (channels != 1 && channels != 3 && channels != 4) {
        VISLIB_RAISE(kErrBadChannels, "cvSaveImage", kMsgEmpty);
        return 0;
    }
    if (const ImageWriter* writer = WriterForName(filename))
        return SaveWithWriter(filename, image, mat, *writer, ReadSaveParams(params));
    if (HasGifName(filename)) return SaveWithGifWriter(filename, image);
    VISLIB_RAISE(kErrGeneric, "cvSaveImage", kMsgNoFilter);
    return 0;
}
