// Image windows: the picture stretched or autosized, upright, in colour;
// repainted only when events are dispatched; names, handles and errors.
#include "common/image_holder.h"
#include "windows/picture.h"
#include "window_test_support.h"

#include <QCoreApplication>
#include <QEvent>

#include <string>

using namespace vislib::test;
using vislib::ImageHolder;

namespace {

// The bytes are in OpenCV's order of blue, green, red, so {255, 0, 0} is blue.
const cv::Vec3b kBlue{255, 0, 0}, kGreen{0, 255, 0}, kRed{0, 0, 255}, kWhite{255, 255, 255};

// Turns the blue, green, red order round for Qt, which takes red first.
QRgb Rgb(cv::Vec3b bgr) { return qRgb(bgr[2], bgr[1], bgr[0]); }

// Masks the alpha byte off both colours, so that only red, green and blue are compared and
// printed.
void ExpectPixel(const QImage& picture, int x, int y, QRgb want) {
    const QRgb have = picture.pixel(x, y) & 0xFFFFFF;
    EXPECT_EQ(have, want & 0xFFFFFF) << "pixel (" << x << ", " << y << "): have 0x" << std::hex << have
                                     << ", want 0x" << (want & 0xFFFFFF);
}

}  // namespace

// Every flag set without CV_WINDOW_AUTOSIZE, the names of later releases
// included, makes the user-sized window whose picture is stretched.
TEST_F(WindowTest, StretchesPictureToAreaWithHardEdges) {
    const struct {
        const char* name;
        int flags;
    } rows[] = {
        {"flag 0", 0},
        {"CV_WINDOW_NORMAL", CV_WINDOW_NORMAL},
        {"CV_WINDOW_KEEPRATIO", CV_WINDOW_NORMAL | CV_WINDOW_KEEPRATIO},
        {"CV_WINDOW_FREERATIO", CV_WINDOW_NORMAL | CV_WINDOW_FREERATIO},
    };
    const cv::Vec3b quarters[2][2] = {{kBlue, kGreen}, {kRed, kWhite}};
    ImageHolder two(MakeImage(2, 2, 3, [&](int x, int y) { return quarters[y][x]; }));
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const char* name, int flags) {
        ASSERT_EQ(cvNamedWindow(name, flags), 1);
        cvResizeWindow(name, 200, 100);
        cvShowImage(name, two.get());

        const QImage picture = GrabPicture(name);
        ASSERT_EQ(picture.size(), QSize(200, 100));
        // Each block fills its quarter up to the edge pixel, with no blend between.
        for (int y : {0, 49, 50, 99})
            for (int x : {0, 99, 100, 199}) ExpectPixel(picture, x, y, Rgb(quarters[y / 50][x / 100]));
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row.name, row.flags);
    }
}

// The repaint writes the window's backing store itself: the pixels there are
// the ones QPainter::drawImage drew of the same picture.
TEST_F(WindowTest, RepaintLeavesInTheBackingStoreWhatQPainterDraws) {
    struct Row {
        const char* name;
        int flags;
        QSize picture, area;
    };
    const Row rows[] = {
        {"video frame, reduced", 0, {1920, 1080}, {333, 217}},
        {"small picture, enlarged", 0, {5, 3}, {200, 100}},
        {"autosize", CV_WINDOW_AUTOSIZE, {37, 23}, {37, 23}},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const Row& row) {
        cvNamedWindow(row.name, row.flags);
        cvResizeWindow(row.name, row.area.width(), row.area.height());
        ImageHolder image = NoiseImage(row.picture.width(), row.picture.height(), 3, 1);
        cvShowImage(row.name, image.get());
        QCoreApplication::processEvents();  // the window exposed, its backing store made
        auto* area = static_cast<QWidget*>(cvGetWindowHandle(row.name));
        area->repaint();
        ASSERT_EQ(area->size(), row.area);
        QImage picture;
        ASSERT_TRUE(vislib::CopyIntoPicture(image.get(), picture));
        EXPECT_TRUE(SamePixels(BackingStorePicture(row.name), DrawnByQPainter(picture, row.area, QRect(QPoint(), row.area))));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

TEST_F(WindowTest, AutosizeWindowTakesThePicturesSize) {
    ASSERT_EQ(cvNamedWindow("auto", CV_WINDOW_AUTOSIZE), 1);
    // The second picture is larger both ways, so the window must follow each new picture and not
    // just the first.
    for (QSize size : {QSize(37, 23), QSize(50, 60)}) {
        ImageHolder image(MakeImage(size.width(), size.height(), 3, [](int, int) { return kRed; }));
        cvShowImage("auto", image.get());
        QCoreApplication::processEvents();
        EXPECT_EQ(static_cast<QWidget*>(cvGetWindowHandle("auto"))->size(), size);
        // With no trackbar rows the frame is exactly as large as the picture area.
        EXPECT_EQ(Frame("auto")->size(), size);
        EXPECT_EQ(GrabPicture("auto").size(), size);
    }
    cvResizeWindow("auto", 300, 300);  // autosize windows keep the picture's size
    QCoreApplication::processEvents();
    // Still the size of the last picture shown, 50 x 60, not 300 x 300.
    EXPECT_EQ(Frame("auto")->size(), QSize(50, 60));
}

TEST_F(WindowTest, ShowsEveryKindOfImageUprightAndInColour) {
    struct Row {
        const char* name;
        int channels;
        int origin;
        cv::Vec3b top, bottom;  // as shown
    };
    // Grey keeps the first byte of each colour below (blue 255 / red 0).
    const Row rows[] = {
        {"colour top-down", 3, 0, kBlue, kRed},
        {"colour bottom-up", 3, 1, kRed, kBlue},
        {"grey", 1, 0, kWhite, {0, 0, 0}},
        {"four channels", 4, 0, kBlue, kRed},
        {"four channels bottom-up", 4, 1, kRed, kBlue},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const Row& row) {
        ImageHolder image(MakeImage(3, 2, row.channels, [](int, int y) { return y == 0 ? kBlue : kRed; },
                                    row.origin));
        cvShowImage("kinds", image.get());
        const QImage picture = GrabPicture("kinds");
        ASSERT_EQ(picture.size(), QSize(3, 2));
        ExpectPixel(picture, 1, 0, Rgb(row.top));
        ExpectPixel(picture, 1, 1, Rgb(row.bottom));
    };
    cvNamedWindow("kinds", CV_WINDOW_AUTOSIZE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

// Deeper pictures are shown through cvConvertImage's scaling, at their size.
TEST_F(WindowTest, ShowsPicturesDeeperThanEightBits) {
    const struct {
        const char* name;
        int depth;
        int channels;
        double sample;  // every sample of the picture
        int shown;      // the grey level on screen
    } rows[] = {
        {"16-bit grey", IPL_DEPTH_16U, 1, 51200, 200},
        {"16-bit colour", IPL_DEPTH_16U, 3, 25600, 100},
        {"float grey", IPL_DEPTH_32F, 1, 0.2, 51},
    };
    cvNamedWindow("deep", CV_WINDOW_AUTOSIZE);
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [](const auto& row) {
        ImageHolder image(cvCreateImage(cvSize(7, 5), row.depth, row.channels));
        cvSet(image.get(), cvScalarAll(row.sample));
        cvShowImage("deep", image.get());
        const QImage picture = GrabPicture("deep");
        ASSERT_EQ(picture.size(), QSize(7, 5));
        ExpectPixel(picture, 3, 2, qRgb(row.shown, row.shown, row.shown));
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

TEST_F(WindowTest, ShowingACopyOfTheImageRepaintsAtTheNextDispatch) {
    cvNamedWindow("copy", 0);
    ImageHolder image(MakeImage(4, 4, 3, [](int, int) { return kGreen; }));
    cvShowImage("copy", image.get());
    cvSet(image.get(), cvScalar(0, 0, 255));  // the window keeps its own copy
    // Still green: the red filled in after cvShowImage went into the caller's image alone.
    ExpectPixel(GrabPicture("copy"), 0, 0, Rgb(kGreen));

    // Static because the hook below is a plain function pointer, and a lambda that captures a
    // local can't become one. The separate reset is needed since a static is initialised only
    // once.
    static int paints = 0;
    paints = 0;
    cvSetPostprocessFuncWin32([](void*, int type, void*, int*) {
        if (type == QEvent::Paint) ++paints;
        return 0;
    });
    // Lets paints still pending from the steps above happen first, then sets the count back, so
    // that what follows belongs to the next cvShowImage.
    QCoreApplication::processEvents();
    paints = 0;
    cvShowImage("copy", image.get());
    EXPECT_EQ(paints, 0) << "painted inside cvShowImage";
    cvWaitKey(5);
    // At least one, as the number of paint events for one change is not fixed.
    EXPECT_GE(paints, 1) << "not painted while events were dispatched";
    // Takes the hook off again, so that it doesn't go on counting after this test.
    cvSetPostprocessFuncWin32(nullptr);
}

TEST_F(WindowTest, NamedWindowMakesOneWindowPerName) {
    ASSERT_EQ(cvNamedWindow("one", 0), 1);
    void* handle = cvGetWindowHandle("one");
    ASSERT_NE(handle, nullptr);
    // Asking for an existing name is no error, even with other flags: it answers 1 and the window
    // keeps its handle.
    EXPECT_EQ(cvNamedWindow("one", 1), 1);
    EXPECT_EQ(cvGetWindowHandle("one"), handle);
    EXPECT_STREQ(cvGetWindowName(handle), "one");
    EXPECT_EQ(Frame("one")->windowTitle(), "one");
    EXPECT_TRUE(Frame("one")->isVisible());

    cvDestroyWindow("one");
    EXPECT_EQ(cvGetWindowHandle("one"), nullptr);
    // The handle is stale by now. It may still be asked about and gives null, just as a null
    // handle does.
    EXPECT_EQ(cvGetWindowName(handle), nullptr);
    EXPECT_EQ(cvGetWindowName(nullptr), nullptr);
}

TEST_F(WindowTest, UnknownNamesAndNullImagesDoNothing) {
    // A real image, so that the unknown name is the only reason for cvShowImage to do nothing.
    ImageHolder image(MakeImage(2, 2, 3, [](int, int) { return kRed; }));
    cvShowImage("nowhere", image.get());
    cvResizeWindow("nowhere", 10, 10);
    cvMoveWindow("nowhere", 10, 10);
    cvDestroyWindow("nowhere");
    // None of the calls above may have opened a window under the name.
    EXPECT_EQ(cvGetWindowHandle("nowhere"), nullptr);

    cvNamedWindow("blank", 0);
    // A null image leaves the window open, in contrast to a null name, which raises an error.
    cvShowImage("blank", nullptr);
    IplImage* deep = cvCreateImage(cvSize(2, 2), IPL_DEPTH_32F, 3);
    cvShowImage("blank", deep);  // not an 8-bit image: nothing shown
    cvReleaseImage(&deep);
    EXPECT_NE(cvGetWindowHandle("blank"), nullptr);
}

TEST_F(WindowTest, NullNamesRaiseNullPointer) {
    struct Row {
        const char* function;
        std::function<void()> call;
    };
    // The name has to be checked ahead of the other arguments: cvShowImage raises here though a
    // null image alone is ignored, and cvCreateTrackbar raises for its null label though no window
    // "w" is open, which by itself would just answer 0.
    const Row rows[] = {
        {"cvNamedWindow", [] { cvNamedWindow(nullptr, 0); }},
        {"cvShowImage", [] { cvShowImage(nullptr, nullptr); }},
        {"cvDestroyWindow", [] { cvDestroyWindow(nullptr); }},
        {"cvResizeWindow", [] { cvResizeWindow(nullptr, 1, 1); }},
        {"cvMoveWindow", [] { cvMoveWindow(nullptr, 1, 1); }},
        {"cvGetWindowHandle", [] { cvGetWindowHandle(nullptr); }},
        {"cvSetMouseCallback", [] { cvSetMouseCallback(nullptr, nullptr, nullptr); }},
        {"cvCreateTrackbar", [] { cvCreateTrackbar(nullptr, "w", nullptr, 1, nullptr); }},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(RaisesCvError(row.call, -27, row.function, "NULL name")) << row.function;
}
