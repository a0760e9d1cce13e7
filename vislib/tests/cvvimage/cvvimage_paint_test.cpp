// CvvImage painting onto a paint target: a part unscaled at a place, or the
// whole image stretched into a rectangle, upright and in colour.
#include "window_test_support.h"

#include <QPainter>

using namespace vislib::test;

namespace {

// Holds an image without going through the loading members.
class Holder : public CvvImage {
public:
    void Hold(IplImage* image) { m_img = image; }
};

const cv::Vec3b kBlue{255, 0, 0}, kRed{0, 0, 255}, kBlack{0, 0, 0};

QRgb Rgb(cv::Vec3b bgr) { return qRgb(bgr[2], bgr[1], bgr[0]); }

// A 4 x 2 image, bottom-up: shown upright its left half is blue, right half
// red, its top row with the value 10 in green.
IplImage* Fixture() {
    return MakeImage(4, 2, 3, [](int x, int y) {
        cv::Vec3b colour = x < 2 ? kBlue : kRed;
        if (y == 1) colour[1] = 10;  // stored last, shown first
        return colour;
    }, 1).release();
}

QImage Canvas() {
    QImage canvas(20, 10, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    return canvas;
}

}  // namespace

TEST(CvvImagePaint, ShowPaintsAPartUnscaledAtAPlace) {
    Holder image;
    image.Hold(Fixture());
    QImage canvas = Canvas();
    {
        QPainter painter(&canvas);
        CvPaintTarget target{&painter};
        image.Show(&target, 5, 3, 2, 2, 1, 0);  // columns 1 and 2, both rows
    }
    EXPECT_EQ(canvas.pixel(5, 3), qRgb(0, 10, 255));  // column 1, top row upright
    EXPECT_EQ(canvas.pixel(6, 3), qRgb(255, 10, 0));
    EXPECT_EQ(canvas.pixel(5, 4), Rgb(kBlue));
    EXPECT_EQ(canvas.pixel(7, 3), Rgb(kBlack));  // nothing beyond the part
    EXPECT_EQ(canvas.pixel(4, 3), Rgb(kBlack));
}

TEST(CvvImagePaint, DrawToHdcStretchesTheWholeImageIntoTheRectangle) {
    Holder image;
    image.Hold(Fixture());
    QImage canvas = Canvas();
    RECT rect{2, 2, 18, 6};  // 16 x 4: each pixel becomes 4 x 2
    {
        QPainter painter(&canvas);
        CvPaintTarget target{&painter};
        image.DrawToHDC(&target, &rect);
    }
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(0, 10, 255));
    EXPECT_EQ(canvas.pixel(9, 3), qRgb(0, 10, 255));
    EXPECT_EQ(canvas.pixel(10, 3), qRgb(255, 10, 0));
    EXPECT_EQ(canvas.pixel(17, 5), Rgb(kRed));
    EXPECT_EQ(canvas.pixel(18, 5), Rgb(kBlack));
    EXPECT_EQ(canvas.pixel(2, 6), Rgb(kBlack));
}

TEST(CvvImagePaint, NothingToPaintWithPaints) {
    Holder empty;
    Holder image;
    image.Hold(Fixture());
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    CvPaintTarget target{&painter};
    CvPaintTarget noPainter{nullptr};
    RECT rect{0, 0, 20, 10};
    empty.DrawToHDC(&target, &rect);
    empty.Show(&target, 0, 0, 4, 2);
    image.DrawToHDC(nullptr, &rect);
    image.DrawToHDC(&noPainter, &rect);
    image.DrawToHDC(&target, nullptr);
    image.Show(nullptr, 0, 0, 4, 2);
    image.Show(&target, 0, 0, 4, 2, 10, 10);  // outside the image
    painter.end();
    EXPECT_EQ(canvas, Canvas());
}
