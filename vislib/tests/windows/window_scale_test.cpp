// Image windows on a scaled screen (the suite runs this at scales 1, 2 and
// 1.5 through QT_SCALE_FACTOR): pictures in device pixels, one per picture
// pixel or stretched with hard edges; mouse positions in picture pixels;
// sizes, places and the store in logical pixels.
#include "common/image_holder.h"
#include "windows/picture.h"
#include "window_test_support.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cmath>
#include <vector>

using namespace vislib;
using namespace vislib::test;

namespace {

QWidget* Area(const char* name) { return static_cast<QWidget*>(cvGetWindowHandle(name)); }

qreal Scale(const char* name) { return Area(name)->devicePixelRatioF(); }

void ShowAndRepaint(const char* name, const IplImage* image) {
    cvShowImage(name, image);
    QCoreApplication::processEvents();
    Area(name)->repaint();
}

struct MousePosition {
    int x, y;
};
std::vector<MousePosition> positions;
void RecordPosition(int, int x, int y, int, void*) { positions.push_back({x, y}); }

// A move to a logical position, as the window system reports it: with the
// fraction a scaled screen's device pixel has.
MousePosition PictureUnderPointer(const char* name, QPointF logical) {
    positions.clear();
    QWidget* area = Area(name);
    QMouseEvent move(QEvent::MouseMove, logical, area->mapToGlobal(logical), Qt::NoButton, {}, {});
    QCoreApplication::sendEvent(area, &move);
    return positions.empty() ? MousePosition{-1, -1} : positions.back();
}

}  // namespace

TEST_F(WindowTest, AutosizeShowsOneDevicePixelPerPicturePixel) {
    cvNamedWindow("fitted", CV_WINDOW_AUTOSIZE);
    ImageHolder image = NoiseImage(64, 48, 3, 1);
    ShowAndRepaint("fitted", image.get());
    const qreal scale = Scale("fitted");
    // Whole logical pixels: at 1.5 the 64 device pixels need 43 of them.
    EXPECT_EQ(Area("fitted")->size(), QSize(std::ceil(64 / scale), std::ceil(48 / scale)));
    QImage picture;
    ASSERT_TRUE(CopyIntoPicture(image.get(), picture));
    const QImage shown = BackingStorePicture("fitted");
    EXPECT_TRUE(SamePixels(shown.copy(0, 0, 64, 48), picture));
    // Beyond the picture, in what is left of the last logical pixel: the window's colour.
    const QRgb background = Area("fitted")->palette().window().color().rgb();
    for (int x = 64; x < shown.width(); ++x) EXPECT_EQ(shown.pixel(x, 10), background) << "column " << x;
}

TEST_F(WindowTest, StretchedPictureHasHardEdgesAtDevicePixels) {
    cvNamedWindow("stretched", 0);
    cvResizeWindow("stretched", 200, 100);
    const cv::Vec3b quarters[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
    ImageHolder image(MakeImage(2, 2, 3, [&](int x, int y) { return quarters[y][x]; }));
    ShowAndRepaint("stretched", image.get());
    const QImage shown = BackingStorePicture("stretched");
    const QSize device = (QSizeF(200, 100) * Scale("stretched")).toSize();
    ASSERT_EQ(shown.size(), device);
    // Every device pixel is one of the four, the halves meeting between two device pixels.
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x) {
            const cv::Vec3b want = quarters[2 * y / device.height()][2 * x / device.width()];
            ASSERT_EQ(shown.pixel(x, y), qRgb(want[2], want[1], want[0])) << "device pixel " << x << ", " << y;
        }
}

TEST_F(WindowTest, MouseReportsPicturePixelsAtAnyScale) {
    cvNamedWindow("fitted", CV_WINDOW_AUTOSIZE);
    ImageHolder small = NoiseImage(64, 48, 3, 2);
    ShowAndRepaint("fitted", small.get());
    cvSetMouseCallback("fitted", &RecordPosition, nullptr);
    // The centre of device pixel (21, 15).
    const qreal scale = Scale("fitted");
    const MousePosition fitted = PictureUnderPointer("fitted", QPointF(21.5, 15.5) / scale);
    EXPECT_EQ(fitted.x, 21);
    EXPECT_EQ(fitted.y, 15);

    // Stretched four times whatever the scale: about logical (40, 60) is picture pixel (10, 15).
    cvNamedWindow("stretched", 0);
    cvResizeWindow("stretched", 200, 100);
    ImageHolder large = NoiseImage(50, 25, 3, 3);
    ShowAndRepaint("stretched", large.get());
    cvSetMouseCallback("stretched", &RecordPosition, nullptr);
    const MousePosition stretched = PictureUnderPointer("stretched", {40.2, 60.2});
    EXPECT_EQ(stretched.x, 10);
    EXPECT_EQ(stretched.y, 15);
}

TEST_F(WindowTest, SizesPlacesAndTheStoreAreLogicalPixels) {
    cvNamedWindow("placed", 0);
    cvMoveWindow("placed", 30, 40);
    cvResizeWindow("placed", 200, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(Area("placed")->size(), QSize(200, 100));
    const QRect frame = Frame("placed")->frameGeometry();
    EXPECT_EQ(frame.topLeft(), QPoint(30, 40));
    cvDestroyWindow("placed");
    EXPECT_EQ(LoadWindowPlace("placed"), frame);
}
