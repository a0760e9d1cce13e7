// The window manager reports the frame only some time after the window is
// mapped, on the window (qtapp::WatchFrame tells when): the first show sets
// the client area to the outer size less the frame once it is known, and
// centres the whole window then. Until a frame is reported, the client area
// is the outer size; where none is (no window manager, offscreen), the frame
// is the window itself.
#include "form_widget.h"

#include "qtapp/window_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace vcl {

FormWidget::FormWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }

void FormWidget::SetColor(QColor color) {
    color_ = color;
    update();
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), color_);
}

void FormWidget::SetOuterSize(QSize size) {
    outerSize_ = size;
    const std::optional<QMarginsF> frame = qtapp::FrameMargins(*this);
    resize(frame ? HoldingControls(qtapp::ClientSizeFor(*this, size, *frame)) : size);
}

// A frame thicker than usual would cut the controls off: the client area
// then grows to hold each of them, with the margin the nearest one keeps
// from the client area's corner.
QSize FormWidget::HoldingControls(QSize client) const {
    QRect controls;
    int margin = INT_MAX;
    for (const QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow()) continue;
        controls |= control->geometry();
        margin = std::min({margin, control->x(), control->y()});
    }
    if (controls.isEmpty()) return client;
    margin = std::max(0, margin);
    return client.expandedTo({controls.right() + 1 + margin, controls.bottom() + 1 + margin});
}

void FormWidget::SetClientSize(QSize size) {
    outerSize_.reset();
    resize(size);
}

QSize FormWidget::OuterSize() const {
    if (outerSize_ && !isVisible()) return *outerSize_;
    return qtapp::OuterRect(*this, qtapp::FrameMargins(*this).value_or(QMarginsF())).size();
}

void FormWidget::closeEvent(QCloseEvent* event) {
    if (closeQuery && !closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    if (closed) closed();
}

// Enter presses the focused push button, else the form's default button, as
// on a dialog; Qt does the latter only inside a QDialog.
void FormWidget::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled())
        focused->click();
    else if (defaultButton_ && defaultButton_->isEnabled())
        defaultButton_->click();
    else
        QWidget::keyPressEvent(event);
}

void FormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownBefore_) return;
    shownBefore_ = true;
    if (centred_) CentreOnScreen();
    if (!outerSize_) return;
    framePending_ = true;
    qtapp::WatchFrame(*this, [this] { FitKnownFrame(); });
    FitKnownFrame();
}

// Fitted once, when the frame is first known; a move or resize of the
// window also tells, for a frame Qt reads on the window tree.
bool FormWidget::FitKnownFrame() {
    if (!framePending_ || !outerSize_ || !qtapp::FrameMargins(*this)) return false;
    framePending_ = false;
    SetOuterSize(*outerSize_);
    if (centred_) CentreOnScreen();
    return true;
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FitKnownFrame();
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitKnownFrame();
}

void FormWidget::CentreOnScreen() {
    const QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) return;
    const QRect area = target->geometry();
    const std::optional<QMarginsF> frame = qtapp::FrameMargins(*this);
    const QSize outer = frame ? qtapp::OuterRect(*this, *frame).size() : outerSize_.value_or(frameGeometry().size());
    const QPoint corner(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    if (frame)
        qtapp::PlaceFrame(*this, corner, size());
    else
        move(corner);  // a top-level window's move() places its frame
}

}  // namespace vcl
