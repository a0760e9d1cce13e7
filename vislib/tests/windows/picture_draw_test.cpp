// Drawing a window's picture: the pixels QPainter draws for an unsmoothed
// stretch of the same picture, for enlargements, reductions and odd ratios,
// at any place, in any clip.
#include "common/image_holder.h"
#include "windows/picture.h"
#include "window_test_support.h"

#include <QPainter>

using namespace vislib;
using namespace vislib::test;

namespace {

// Both rectangles are in target pixels. Whatever Draw leaves untouched stays black, so a
// comparison of two whole targets also catches pixels drawn outside the place or the clip.
QImage Drawn(const Picture& picture, QSize targetSize, const QRect& place, const QRect& clip) {
    QImage target(targetSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill has to come before the draw for the
    // untouched part to compare equal.
    target.fill(Qt::black);
    picture.Draw(target.bits(), target.bytesPerLine(), place, clip);
    return target;
}

}  // namespace

TEST(PictureDraw, DrawsWhatQPainterDrawsForAnUnsmoothedStretch) {
    struct Row {
        QSize picture;
        QRect place;
    };
    // The ratios differ per axis in some rows: 7 x 5 onto 1000 x 3 enlarges across and reduces
    // down. In 1279 onto 1280 at least one source column has to be drawn twice, so the choice of
    // that column must match QPainter's.
    const Row rows[] = {
        {{1920, 1080}, {0, 0, 960, 540}},  // a video frame in a half-size window
        {{2, 2}, {0, 0, 200, 100}},
        {{640, 480}, {3, 5, 333, 217}},
        {{7, 5}, {0, 0, 1000, 3}},
        {{1000, 1000}, {10, 10, 1, 1}},
        {{3, 3}, {1, 2, 7, 11}},
        {{1279, 719}, {0, 0, 1280, 720}},
        {{64, 48}, {0, 0, 64, 48}},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [](const Row& row) {
        const ImageHolder image = NoiseImage(row.picture.width(), row.picture.height(), 3, 1);
        Picture picture;
        ASSERT_TRUE(picture.Assign(image.get()));
        QImage asQImage;
        ASSERT_TRUE(CopyIntoPicture(image.get(), asQImage));
        // QRect::right() is the last column inside, x + width - 1, so three columns and three rows
        // remain beyond the place. For {3, 5, 333, 217}, right() is 335, the target is 339 wide,
        // and columns 336 to 338 must stay black.
        const QSize targetSize(row.place.right() + 4, row.place.bottom() + 4);
        EXPECT_TRUE(SamePixels(Drawn(picture, targetSize, row.place, QRect(QPoint(), targetSize)),
                               DrawnByQPainter(asQImage, targetSize, row.place)));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.picture.width() << " x " << row.picture.height() << " onto "
                                        << row.place.width() << " x " << row.place.height());
        checkRow(row);
    }
}

TEST(PictureDraw, DrawsOnlyInsideTheClipAndTheSameThereAsAWholeDraw) {
    const ImageHolder image = NoiseImage(300, 200, 3, 2);
    Picture picture;
    ASSERT_TRUE(picture.Assign(image.get()));
    const QSize targetSize(520, 400);
    const QRect place(10, 20, 500, 333);
    const QImage whole = Drawn(picture, targetSize, place, place);
    // Against the place, columns 10 to 509 and rows 20 to 352, the first clip keeps 90 x 80
    // pixels, the second is a single column wholly inside, and the third keeps 110 x 53. The third
    // also reaches past the 520 x 400 target, so Draw has to cut the clip to the place or it would
    // write outside the buffer.
    for (const QRect clip : {QRect(0, 0, 100, 100), QRect(200, 150, 1, 200), QRect(400, 300, 300, 300)}) {
        SCOPED_TRACE(testing::Message() << "clip at " << clip.x() << ", " << clip.y());
        QImage want(targetSize, QImage::Format_RGB32);
        want.fill(Qt::black);
        // Equal source and destination rectangles copy the pixels unscaled. The temporary painter
        // ends with this statement, before the image is compared.
        QPainter(&want).drawImage(clip & place, whole, clip & place);
        EXPECT_TRUE(SamePixels(Drawn(picture, targetSize, place, clip), want));
    }
}

TEST(PictureDraw, ShowsEveryChannelCountOpaqueInColour) {
    struct Row {
        int channels;
        QRgb want;
    };
    // Blue 10, green 20, red 30 (grey takes the first); a fourth channel of 0 is not shown.
    const Row rows[] = {{1, qRgb(10, 10, 10)}, {3, qRgb(30, 20, 10)}, {4, qRgb(30, 20, 10)}};
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [](const Row& row) {
        const ImageHolder image(cvCreateImage(cvSize(5, 3), IPL_DEPTH_8U, row.channels));
        cvSet(image.get(), cvScalar(10, 20, 30, 0));
        Picture picture;
        ASSERT_TRUE(picture.Assign(image.get()));
        const QImage drawn = Drawn(picture, {5, 3}, {0, 0, 5, 3}, {0, 0, 5, 3});
        // Opposite corners: the last pixel of the last row comes out wrong if the rows are stepped
        // through wrongly.
        for (QPoint at : {QPoint(0, 0), QPoint(4, 2)}) EXPECT_EQ(drawn.pixel(at), row.want);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channels);
        checkRow(row);
    }
}

TEST(PictureDraw, TakingAnImageThatCannotBeShownKeepsThePicture) {
    const ImageHolder shown(MakeImage(2, 2, 3, [](int, int) { return cv::Vec3b{0, 0, 255}; }));
    const ImageHolder twoChannels(cvCreateImage(cvSize(4, 4), IPL_DEPTH_8U, 2));
    Picture picture;
    ASSERT_TRUE(picture.Assign(shown.get()));
    // The refused image is 4 x 4, so the size check below would notice a size taken over before
    // the refusal, and the pixel check would notice lost contents.
    EXPECT_FALSE(picture.Assign(twoChannels.get()));
    EXPECT_EQ(picture.Size(), QSize(2, 2));
    EXPECT_EQ(Drawn(picture, {2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}).pixel(1, 1), qRgb(255, 0, 0));
}
