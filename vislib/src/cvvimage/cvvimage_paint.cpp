// CvvImage's members that paint onto a paint target (a QPainter the caller
// began). The held image is copied into a 24-bit picture for each call, as
// the window's picture is, so grey, four-channel and bottom-up images paint
// as they show in a window.
#include "vislib.h"

#include "windows/picture.h"

#include <QImage>
#include <QPainter>

namespace {

QPainter* PainterOf(HDC target) { return target ? target->painter : nullptr; }

}  // namespace

void CvvImage::Show(HDC dc, int x, int y, int width, int height, int from_x, int from_y) {
    QPainter* painter = PainterOf(dc);
    QImage picture;
    if (!painter || !m_img || !vislib::CopyIntoPicture(m_img, picture)) return;
    const QRect part = QRect(from_x, from_y, width, height) & picture.rect();
    if (part.isEmpty()) return;
    painter->drawImage(QPoint(x, y) + (part.topLeft() - QPoint(from_x, from_y)), picture, part);
}

void CvvImage::DrawToHDC(HDC hDCDst, RECT* pDstRect) {
    QPainter* painter = PainterOf(hDCDst);
    QImage picture;
    if (!painter || !pDstRect || !m_img || !vislib::CopyIntoPicture(m_img, picture)) return;
    const QRect target(QPoint(pDstRect->left, pDstRect->top),
                       QPoint(pDstRect->right - 1, pDstRect->bottom - 1));
    if (target.isEmpty()) return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, picture);
    painter->restore();
}
