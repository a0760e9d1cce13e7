// Painting a picture in device pixels. The painter's device transform says
// where the area lies on the target (its offset in the window's backing
// store and the screen's scale); the picture is written there directly, so a
// repaint reads only the picture pixels it shows and writes each target
// pixel once.
#include "windows/picture_paint.h"

#include "windows/picture.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace vislib {

namespace {

// Tolerance for scales that divide a size exactly but not in binary (1.1).
constexpr qreal kSizeEpsilon = 1e-6;
constexpr qreal kPositionEpsilon = 1e-3;  // device pixels

// Device pixels whose centres lie inside the rectangle: its edges rounded.
QRect RoundedEdges(const QRectF& rect) {
    return QRect(QPoint(qRound(rect.left()), qRound(rect.top())),
                 QPoint(qRound(rect.right()) - 1, qRound(rect.bottom()) - 1));
}

// Every device pixel the rectangle touches.
QRect OutwardEdges(const QRectF& rect) {
    return QRect(QPoint(int(std::floor(rect.left())), int(std::floor(rect.top()))),
                 QPoint(int(std::ceil(rect.right())) - 1, int(std::ceil(rect.bottom())) - 1));
}

// The picture's place on the painter's target, in its pixels.
QRect DevicePlace(const QTransform& toDevice, const Picture& picture, PictureFit fit, const QRect& area) {
    const QRect areaOnDevice = RoundedEdges(toDevice.mapRect(QRectF(area)));
    if (fit == PictureFit::Stretched) return areaOnDevice;
    return QRect(areaOnDevice.topLeft(), picture.Size());
}

// The painter's target when the picture can be written into it directly: a
// raster image of 32-bit pixels that 0xffRRGGBB shows as is, reached by a
// transform that only moves and enlarges.
QImage* StraightTarget(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    // Shared pixels would be copied away from the painter by the first write.
    if (!image->isDetached()) return nullptr;
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) return nullptr;
    return image;
}

// Printers, pixmaps (QWidget::grab) and other targets: the shown pixels
// sampled into an image of the place's size, which the painter then lays
// onto the place unscaled.
void DrawThroughCopy(QPainter& painter, const Picture& picture, const QRect& place) {
    QImage copy(place.size(), QImage::Format_RGB32);
    picture.Draw(copy.bits(), copy.bytesPerLine(), copy.rect(), copy.rect());
    painter.drawImage(painter.deviceTransform().inverted().mapRect(QRectF(place)), copy);
}

// At a scale such as 1.5 a picture shown in device pixels may leave part of
// the area's last logical pixel uncovered.
void FillUncovered(QPainter& painter, const Picture& picture, PictureFit fit, const QRect& area,
                   const QBrush& background) {
    if (fit == PictureFit::Stretched) return;
    const qreal ratio = painter.deviceTransform().m11();
    const QSize covered(int(std::floor(picture.Size().width() / ratio + kSizeEpsilon)),
                        int(std::floor(picture.Size().height() / ratio + kSizeEpsilon)));
    for (const QRect& rest : QRegion(area).subtracted(QRect(area.topLeft(), covered)))
        painter.fillRect(rest, background);
}

}  // namespace

QSize LogicalSizeFor(QSize pictureSize, qreal devicePixelRatio) {
    return {int(std::ceil(pictureSize.width() / devicePixelRatio - kSizeEpsilon)),
            int(std::ceil(pictureSize.height() / devicePixelRatio - kSizeEpsilon))};
}

void PaintPicture(QPainter& painter, const Picture& picture, PictureFit fit, const QRect& area,
                  const QRegion& exposed, const QBrush& background) {
    if (picture.IsNull()) {
        painter.fillRect(area, background);
        return;
    }
    FillUncovered(painter, picture, fit, area, background);
    const QTransform toDevice = painter.deviceTransform();
    const QRect place = DevicePlace(toDevice, picture, fit, area);
    QImage* target = StraightTarget(painter);
    if (!target) return DrawThroughCopy(painter, picture, place);
    // The backing store is written without the painter: the painter's clip
    // is kept by drawing only the exposed pixels of the place.
    uchar* pixels = target->bits();  // not shared (StraightTarget): the very pixels the painter paints
    const QRect reachable = target->rect() & place;
    for (const QRect& part : exposed)
        picture.Draw(pixels, target->bytesPerLine(), place, OutwardEdges(toDevice.mapRect(QRectF(part))) & reachable);
}

QPoint PicturePixelAt(QPointF position, QSize areaSize, qreal devicePixelRatio, QSize pictureSize,
                      PictureFit fit) {
    // The window system's device pixel comes back from logical units with a
    // rounding error either way (13 / 1.5 * 1.5).
    const QPoint device(int(std::floor(position.x() * devicePixelRatio + kPositionEpsilon)),
                        int(std::floor(position.y() * devicePixelRatio + kPositionEpsilon)));
    const QSize areaOnDevice(qRound(areaSize.width() * devicePixelRatio), qRound(areaSize.height() * devicePixelRatio));
    if (fit == PictureFit::DevicePixels || pictureSize.isEmpty() || areaOnDevice.isEmpty()) return device;
    return {int(qint64(device.x()) * pictureSize.width() / areaOnDevice.width()),
            int(qint64(device.y()) * pictureSize.height() / areaOnDevice.height())};
}

}  // namespace vislib
