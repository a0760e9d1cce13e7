// The window manager reports the frame only some time after the window is
// mapped, and Qt tells no event when it does; the first show therefore polls
// the frame margins briefly, then sets the client area to the outer size less
// the frame and centres the whole window. Until a frame is reported (never,
// offscreen), the client area is the outer size.
#include "form_widget.h"

#include "qtapp/frame_margins.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace vcl {

namespace {
constexpr int kFramePolls = 50;       // polls of the frame margins after the first show
constexpr int kFramePollStepMs = 20;  // so at most one second
}  // namespace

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
    const QMargins frame = qtapp::FrameMargins(*this);
    resize(size.width() - frame.left() - frame.right(), size.height() - frame.top() - frame.bottom());
}

void FormWidget::SetClientSize(QSize size) {
    outerSize_.reset();
    resize(size);
}

QSize FormWidget::OuterSize() const {
    if (outerSize_ && !isVisible()) return *outerSize_;
    return frameGeometry().size();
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
    FitFrame(kFramePolls);
}

void FormWidget::FitFrame(int pollsLeft) {
    if (!framePending_ || FitKnownFrame()) return;
    if (pollsLeft > 0) {
        QTimer::singleShot(kFramePollStepMs, this, [this, pollsLeft] { FitFrame(pollsLeft - 1); });
        return;
    }
    // No frame yet: the client area takes the outer size until one is known.
    SetOuterSize(*outerSize_);
    if (centred_) CentreOnScreen();
}

// Qt reads the frame again when the window is next configured, so a frame
// that was unknown (or read half-built) while polling is known after a move or
// resize; the form is fitted to it then.
bool FormWidget::FitKnownFrame() {
    if (!framePending_ || !outerSize_ || qtapp::FrameMargins(*this).isNull()) return false;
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
    const QSize outer = outerSize_ ? *outerSize_ : frameGeometry().size();
    // move() places a top-level window by its frame.
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

}  // namespace vcl
