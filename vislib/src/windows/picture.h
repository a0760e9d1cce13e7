// The picture an image window owns: a copy of the last image shown, kept as
// it came (8-bit samples, 1, 3 or 4 channels, rows made top-down), and drawn
// by sampling only the pixels a paint shows, so a large frame in a small
// window costs what the window shows, not what the frame holds.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/core/core_c.h>

#include <QRect>
#include <QSize>

class QImage;

namespace vislib {

class Picture {
public:
    // Copies the image, upright (a bottom-up image, origin 1, is turned) and
    // in 8-bit samples (deeper ones scaled as cvConvertImage does), reusing
    // the pixels when the size is unchanged. False, with the picture
    // untouched, for channel counts other than 1, 3 and 4.
    bool Assign(const CvArr* image);

    bool IsNull() const { return pixels_.empty(); }
    QSize Size() const { return {pixels_.cols, pixels_.rows}; }

    // Draws the picture stretched over `place` without smoothing, writing
    // only the pixels inside `clip`, as 0xffRRGGBB words into the 32-bit
    // rows at `target` (`bytesPerLine` apart; both rectangles in the
    // target's pixels, clip inside the target). Each pixel shows the picture
    // pixel Qt's raster engine shows there for an unsmoothed stretch, so
    // the picture looks as QPainter::drawImage draws it, at any place.
    void Draw(uchar* target, qsizetype bytesPerLine, const QRect& place, const QRect& clip) const;

private:
    cv::Mat storage_;  // one row more than the picture: slack for whole-word reads
    cv::Mat pixels_;   // the picture's rows of storage_
};

// The image as a new 24-bit QImage::Format_RGB32 picture (painted by
// CvvImage); false, with the picture untouched, where Assign is false.
bool CopyIntoPicture(const CvArr* image, QImage& picture);

}  // namespace vislib
