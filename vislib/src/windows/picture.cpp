// Taking a picture in: rows copied as they are (the conversion to the
// screen's 32-bit pixels waits for the paint, which converts only the pixels
// it shows), turned when the image is bottom-up.
#include "windows/picture.h"

#include "common/eight_bit_samples.h"
#include "common/row_bands.h"

#include <QImage>

#include <cstring>

namespace vislib {

namespace {

// The image of 1, 3 or 4 channels as the core's 8-bit matrix (deeper samples
// scaled as cvConvertImage does), or an empty one.
cv::Mat ShowableMatrix(const CvArr* image) {
    const cv::Mat matrix = cv::cvarrToMat(image);
    if (matrix.dims != 2 || matrix.empty()) return {};
    const int channels = matrix.channels();
    if (channels != 1 && channels != 3 && channels != 4) return {};
    return EightBitSamples(matrix);
}

bool IsBottomUp(const CvArr* image) {
    const auto* header = static_cast<const IplImage*>(image);
    return header->nSize == sizeof(IplImage) && header->origin == IPL_ORIGIN_BL;
}

constexpr int kCopyBands = 8;

}  // namespace

bool Picture::Assign(const CvArr* image) {
    const cv::Mat source = ShowableMatrix(image);
    if (source.empty()) return false;
    if (pixels_.size() != source.size() || pixels_.type() != source.type()) {
        storage_.create(source.rows + 1, source.cols, source.type());
        pixels_ = storage_.rowRange(0, source.rows);
    }
    const bool bottomUp = IsBottomUp(image);
    const size_t rowBytes = source.cols * source.elemSize();
    // In bands on a few threads: a video frame is megabytes, and one thread
    // alone does not reach the memory's speed.
    RunInRowBands(source.rows, kCopyBands, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(pixels_.ptr(bottomUp ? source.rows - 1 - y : y), source.ptr(y), rowBytes);
    });
    return true;
}

bool CopyIntoPicture(const CvArr* image, QImage& picture) {
    Picture copy;
    if (!copy.Assign(image)) return false;
    picture = QImage(copy.Size(), QImage::Format_RGB32);
    copy.Draw(picture.bits(), picture.bytesPerLine(), picture.rect(), picture.rect());
    return true;
}

}  // namespace vislib
