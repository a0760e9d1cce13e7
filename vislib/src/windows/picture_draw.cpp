// Drawing a picture stretched without smoothing: each target pixel takes the
// one picture pixel under it (nearest neighbour), converted to 0xffRRGGBB as
// it is written. Only the pixels of the clip are visited, in bands of rows on
// a few threads (common/row_bands.h).
//
// Which picture pixel lies under a target pixel follows Qt's raster engine
// for an unsmoothed stretch: the 16.16 fixed-point walk that starts half a
// target pixel in, rounded up, less one, and steps by the truncated ratio.
// Windows drew through QPainter::drawImage before; the same walk keeps every
// pixel where it was.
#include "windows/picture.h"

#include "common/row_bands.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vislib {

namespace {

constexpr qint64 kOne = 1 << 16;  // 1.0 in 16.16 fixed point
constexpr quint32 kOpaque = 0xff000000;

// Picture index of target pixel i along one axis (i counted from the place's edge).
class NearestWalk {
public:
    NearestWalk(int pictureLength, int placeLength) : last_(pictureLength - 1) {
        const double ratio = double(pictureLength) / placeLength;
        step_ = qint64(ratio * kOne);
        start_ = qint64(std::ceil(0.5 * ratio * kOne)) - 1;
    }
    int operator()(int i) const {
        const qint64 index = (start_ + i * step_) >> 16;
        return int(std::clamp<qint64>(index, 0, last_));
    }

private:
    qint64 start_, step_;
    int last_;
};

// One pixel of 1, 3 or 4 8-bit channels (blue, green, red, unused) as a
// 32-bit word. Three channels read a whole word: the picture keeps slack.
template <int Channels>
quint32 Word(const uchar* pixel) {
    if constexpr (Channels == 1) return kOpaque | pixel[0] * 0x010101u;
    quint32 word;
    std::memcpy(&word, pixel, sizeof word);
    word = qFromLittleEndian(word);
    if constexpr (Channels == 3) word &= 0x00ffffff;
    return kOpaque | word;
}

template <int Channels>
void DrawRows(const cv::Mat& pixels, const std::vector<int>& columns, const NearestWalk& rowWalk,
              int firstPlaceRow, uchar* target, qsizetype bytesPerLine, int left, const cv::Range& rows) {
    for (int y = rows.start; y < rows.end; ++y) {
        const uchar* from = pixels.ptr(rowWalk(y - firstPlaceRow));
        auto* to = reinterpret_cast<quint32*>(target + y * bytesPerLine) + left;
        for (size_t x = 0; x < columns.size(); ++x) to[x] = Word<Channels>(from + columns[x]);
    }
}

// Below this many pixels a draw stays on the calling thread.
constexpr qint64 kPixelsPerBand = 32 * 1024;
constexpr int kMaxBands = 8;

}  // namespace

void Picture::Draw(uchar* target, qsizetype bytesPerLine, const QRect& place, const QRect& clip) const {
    const QRect drawn = clip & place;
    if (IsNull() || drawn.isEmpty()) return;
    const NearestWalk columnWalk(pixels_.cols, place.width()), rowWalk(pixels_.rows, place.height());
    std::vector<int> columns(drawn.width());  // byte offset into a picture row of each drawn column
    const int pixelBytes = int(pixels_.elemSize());
    for (int x = 0; x < drawn.width(); ++x) columns[x] = columnWalk(drawn.left() - place.left() + x) * pixelBytes;

    const auto drawBand = [&](const cv::Range& rows) {
        switch (pixels_.channels()) {
        case 1: return DrawRows<1>(pixels_, columns, rowWalk, place.top(), target, bytesPerLine, drawn.left(), rows);
        case 3: return DrawRows<3>(pixels_, columns, rowWalk, place.top(), target, bytesPerLine, drawn.left(), rows);
        default: return DrawRows<4>(pixels_, columns, rowWalk, place.top(), target, bytesPerLine, drawn.left(), rows);
        }
    };
    const qint64 pixels = qint64(drawn.width()) * drawn.height();
    const int bands = int(std::min<qint64>(kMaxBands, pixels / kPixelsPerBand));
    RunInRowBands(drawn.height(), bands, [&](int first, int end) {
        drawBand(cv::Range(drawn.top() + first, drawn.top() + end));
    });
}

}  // namespace vislib
