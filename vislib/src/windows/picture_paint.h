// A picture on the screen at the screen's own resolution: an area's sizes
// are logical pixels (Qt scales them by the screen's factor), while its
// picture is drawn in device pixels, stretched over the whole area or one
// device pixel per picture pixel.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>

class QBrush;
class QPainter;

namespace vislib {

class Picture;

enum class PictureFit {
    Stretched,     // over the whole area, without smoothing, aspect not kept
    DevicePixels,  // from the top-left corner, one device pixel per picture pixel
};

// The logical size of an area that shows `pictureSize` device pixels: whole
// logical pixels, so at a scale such as 1.5 the last one may reach past the
// picture.
QSize LogicalSizeFor(QSize pictureSize, qreal devicePixelRatio);

// Paints the picture into `area` (logical, of the painter's widget), only
// where `exposed`; what it does not cover gets `background`. Straight into
// the painter's target when that is a 32-bit raster image (a window's
// backing store), otherwise through a device-resolution copy.
void PaintPicture(QPainter& painter, const Picture& picture, PictureFit fit, const QRect& area,
                  const QRegion& exposed, const QBrush& background);

// The picture pixel under a logical position in an area of `areaSize`, by
// the device pixel under it. Positions outside the picture map on, unclamped.
QPoint PicturePixelAt(QPointF position, QSize areaSize, qreal devicePixelRatio, QSize pictureSize,
                      PictureFit fit);

}  // namespace vislib
