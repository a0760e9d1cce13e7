// The image window widget. The frame is a top-level widget of its own, never
// a child of a form. Pixels are copied into the window's own picture by
// cvShowImage and drawn at the next paint; the frame takes its place and size
// from the window store.
#include "windows/image_window.h"

#include "windows/callback_boundary.h"
#include "windows/window_store.h"

#include "qtapp/application_object.h"
#include "qtapp/window_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace vislib {

namespace {

// Process-wide: the event hooks, and the frame (device pixels) the window
// manager last put around an image window, to open the next one at its
// stored outer size at once.
struct WindowSystemState {
    CvWin32WindowCallback preprocess = nullptr;
    CvWin32WindowCallback postprocess = nullptr;
    QMarginsF frameMargins;
};
WindowSystemState windowSystem;

int MouseFlags(const QMouseEvent& event) {
    int flags = 0;
    if (event.buttons() & Qt::LeftButton) flags |= CV_EVENT_FLAG_LBUTTON;
    if (event.buttons() & Qt::RightButton) flags |= CV_EVENT_FLAG_RBUTTON;
    if (event.buttons() & Qt::MiddleButton) flags |= CV_EVENT_FLAG_MBUTTON;
    if (event.modifiers() & Qt::ControlModifier) flags |= CV_EVENT_FLAG_CTRLKEY;
    if (event.modifiers() & Qt::ShiftModifier) flags |= CV_EVENT_FLAG_SHIFTKEY;
    if (event.modifiers() & Qt::AltModifier) flags |= CV_EVENT_FLAG_ALTKEY;
    return flags;
}

// The pointer's position in the widget with the fraction of a logical pixel
// that a scaled screen's device pixels have. Qt hands a widget its position
// rounded to whole logical pixels, but keeps the exact one relative to the
// window (scenePosition); an event made without it (sent by a program) has
// the position alone, and the rounded one is kept.
QPointF ExactPosition(const QWidget& widget, const QMouseEvent& event) {
    const QPointF exact = event.scenePosition() - QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
    const QPointF rounding = exact - event.position();
    const bool sameSpot = std::abs(rounding.x()) <= 0.5 && std::abs(rounding.y()) <= 0.5;
    return sameSpot ? exact : event.position();
}

// Button events in the order of the event codes: down, up, double click.
int ButtonEvent(Qt::MouseButton button, int leftCode) {
    switch (button) {
    case Qt::LeftButton: return leftCode;
    case Qt::RightButton: return leftCode + 1;
    case Qt::MiddleButton: return leftCode + 2;
    default: return -1;
    }
}

// The character a key gives on the reference platform, or -1 for keys that
// give none there. Qt's codes from Key_Escape (0x01000000) up are keys of no
// character (arrows, Shift, F-keys, Insert, Delete, Menu, the keypad's without
// Num Lock) except those in the switch, whatever text X11 attaches: it gives
// Delete 127. Shift+Tab is Tab's character there, while X11 gives it none.
int KeyCharacter(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    default: break;
    }
    constexpr int kFirstKeyOfNoCharacter = Qt::Key_Escape;
    if (event.key() >= kFirstKeyOfNoCharacter && event.key() != Qt::Key_unknown) return -1;
    const QString text = event.text();
    if (text.isEmpty()) return -1;
    const uint code = text.at(0).isHighSurrogate() && text.size() > 1
                          ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                          : text.at(0).unicode();
    return static_cast<int>(code);
}

// A trackbar's slider: a user's drag runs the caller's callback from inside
// the slider's own events.
class TrackbarSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    bool event(QEvent* event) override {
        return AtEventBoundary([&] { return QSlider::event(event); });
    }
};

}  // namespace

void SetPreprocessHook(CvWin32WindowCallback hook) { windowSystem.preprocess = hook; }
void SetPostprocessHook(CvWin32WindowCallback hook) { windowSystem.postprocess = hook; }

// ---- PictureArea ----------------------------------------------------------------

PictureArea::PictureArea(ImageWindow* window, PictureFit fit) : QWidget(window), window_(window), fit_(fit) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

bool PictureArea::event(QEvent* event) {
    return AtEventBoundary([&] { return DispatchWithHooks(event); });
}

// The hooks see the events of windows the caller still has.
bool PictureArea::DispatchWithHooks(QEvent* event) {
    const auto type = static_cast<int>(event->type());
    const bool hooked = !window_->IsRetired();
    if (hooked && windowSystem.preprocess) {
        int processed = 0;
        windowSystem.preprocess(this, type, event, &processed);
        if (processed) return true;
    }
    const bool handled = QWidget::event(event);
    if (hooked && !window_->IsRetired() && windowSystem.postprocess) {
        int processed = 0;
        windowSystem.postprocess(this, type, event, &processed);
    }
    return handled;
}

bool PictureArea::Show(const CvArr* image) { return picture_.Assign(image); }

QSize PictureArea::FittedSize() const { return LogicalSizeFor(picture_.Size(), devicePixelRatioF()); }

void PictureArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintPicture(painter, picture_, fit_, rect(), event->region(), palette().window());
}

void PictureArea::mousePressEvent(QMouseEvent* event) {
    ReportMouse(ButtonEvent(event->button(), CV_EVENT_LBUTTONDOWN), event);
}
void PictureArea::mouseReleaseEvent(QMouseEvent* event) {
    ReportMouse(ButtonEvent(event->button(), CV_EVENT_LBUTTONUP), event);
}
void PictureArea::mouseDoubleClickEvent(QMouseEvent* event) {
    ReportMouse(ButtonEvent(event->button(), CV_EVENT_LBUTTONDBLCLK), event);
}
void PictureArea::mouseMoveEvent(QMouseEvent* event) { ReportMouse(CV_EVENT_MOUSEMOVE, event); }

// Positions in picture pixels: a stretched picture is scaled back.
void PictureArea::ReportMouse(int eventCode, QMouseEvent* event) {
    if (eventCode < 0) return;
    const QPoint at = PicturePixelAt(ExactPosition(*this, *event), size(), devicePixelRatioF(), picture_.Size(), fit_);
    window_->ReportMouse(eventCode, at.x(), at.y(), MouseFlags(*event));
}

// ---- ImageWindow ----------------------------------------------------------------

ImageWindow::ImageWindow(const std::string& name, int flags, WindowOwner owner)
    : name_(name), autosize_((flags & CV_WINDOW_AUTOSIZE) != 0), owner_(std::move(owner)) {
    setWindowTitle(QString::fromUtf8(name.c_str()));
    // Image windows never end the program; its main form does.
    setAttribute(Qt::WA_QuitOnClose, false);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    picture_ = new PictureArea(this, autosize_ ? PictureFit::DevicePixels : PictureFit::Stretched);
    layout_->addWidget(picture_, 1);
    setMouseTracking(true);  // for PassToPicture
    if (autosize_) layout_->setSizeConstraint(QLayout::SetFixedSize);
}

// The picture area goes first: its events look at this window, which past
// this body would be only a QWidget.
ImageWindow::~ImageWindow() { delete picture_; }

bool ImageWindow::event(QEvent* event) {
    return AtEventBoundary([&] { return QWidget::event(event); });
}

void ImageWindow::Retire() {
    retired_ = true;
    onMouse_ = nullptr;
    mouseParam_ = nullptr;
    for (Trackbar& trackbar : trackbars_) {
        trackbar.value = nullptr;
        trackbar.onChange = nullptr;
    }
    hide();
}

void ImageWindow::OpenAt(const std::optional<QRect>& storedFrame) {
    const QSize outer = storedFrame ? storedFrame->size() : QSize(kDefaultFrameSize, kDefaultFrameSize);
    // The stored place is the frame's: kept until the frame is known, as a
    // resize before then would put the client area there.
    if (storedFrame && qtapp::WindowsCanBePlaced()) MoveFrame(storedFrame->x(), storedFrame->y());
    const QSize client = qtapp::ClientSizeFor(*this, outer, windowSystem.frameMargins);
    if (autosize_)
        picture_->setFixedSize(client);
    else
        ResizeClient(client);
    pendingFrameSize_ = outer;
    show();
    // The window manager reports its frame some time after the window is
    // mapped, also without moving or resizing the client area; where no frame
    // is reported it is known now.
    qtapp::WatchFrame(*this, [this] { FrameMayHaveChanged(); });
    FrameMayHaveChanged();
}

QRect ImageWindow::OuterRect() {
    if (isVisible()) RememberFrame();
    return lastOuterRect_;
}

void ImageWindow::RememberFrame() {
    const std::optional<QMarginsF> margins = qtapp::FrameMargins(*this);
    if (margins) windowSystem.frameMargins = *margins;
    // Until the frame is known, the frame is what was asked for, or the
    // client area in the frame the last image window got; a place asked for
    // is the frame's until the window system has answered it.
    lastOuterRect_ = qtapp::OuterRect(*this, margins.value_or(windowSystem.frameMargins));
    if (pendingFramePlace_) lastOuterRect_.moveTopLeft(*pendingFramePlace_);
    if (placeAsked_) lastOuterRect_.moveTopLeft(*placeAsked_);
    if (pendingFrameSize_) lastOuterRect_.setSize(*pendingFrameSize_);
}

// The window manager adds its frame after the window is shown; the outer size
// asked for is reached once that frame is known.
void ImageWindow::ApplyPendingFrameSize() {
    const std::optional<QMarginsF> margins = qtapp::FrameMargins(*this);
    if (!pendingFrameSize_ || !margins) return;
    const QSize client = qtapp::ClientSizeFor(*this, *pendingFrameSize_, *margins);
    pendingFrameSize_.reset();
    if (autosize_) return;
    if (client != size()) ResizeClient(client);
}

// A place asked for before the window manager framed the window is the
// frame's too: until then the window system may have placed the client area
// there, or the window manager may have placed the window by its own rule.
// The window manager may still be handling a size asked for while it framed
// the window, and a move sends the size Qt has now: the size asked for goes
// with the move.
void ImageWindow::ApplyPendingFramePlace() {
    if (!pendingFramePlace_ || !qtapp::FrameMargins(*this)) return;
    const QPoint place = *pendingFramePlace_;
    pendingFramePlace_.reset();
    PlaceFrame(place, autosize_ || askedClientSize_.isEmpty() ? size() : askedClientSize_);
}

// An autosize window takes its new size first: the layout's own resize
// would later send Qt's idea of the place.
void ImageWindow::PlaceFrame(QPoint corner, QSize client) {
    if (autosize_) {
        layout_->activate();
        client = size();
    }
    SendPlace(corner, client);
    placeAsked_ = corner;
}

// The move and resize events Qt sends on the way come from this request,
// which must go out whole before anything else is asked.
void ImageWindow::SendPlace(QPoint corner, QSize client) {
    const bool wasPlacing = std::exchange(placing_, true);
    qtapp::PlaceFrame(*this, corner, client);
    placing_ = wasPlacing;
}

// Once the frame is known its corner stays where it is, to the device pixel.
void ImageWindow::ResizeClient(QSize client) {
    askedClientSize_ = client;
    if (isVisible() && qtapp::FrameMargins(*this))
        SendPlace(OuterRect().topLeft(), client);
    else
        resize(client);
}

void ImageWindow::FrameMayHaveChanged() {
    ApplyPendingFrameSize();
    ApplyPendingFramePlace();
    RememberFrame();
}

// The window system's answer to a place asked for, or a move of its own.
void ImageWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (placing_) return;
    placeAsked_.reset();
    FrameMayHaveChanged();
}

void ImageWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!placing_) FrameMayHaveChanged();
}

// An autosize window takes the picture's size with its frame's corner where
// it is: Qt's own resize would put it back to whole logical pixels.
void ImageWindow::ShowImage(const CvArr* image) {
    if (!picture_->Show(image)) return;
    if (autosize_ && picture_->size() != picture_->FittedSize()) {
        const QPoint corner = OuterRect().topLeft();
        picture_->setFixedSize(picture_->FittedSize());
        layout_->activate();
        if (isVisible() && qtapp::FrameMargins(*this)) SendPlace(corner, size());
    }
    picture_->update();
}

// The trackbar rows come on top of the picture's size. They are counted at
// their own height: a call right after cvCreateTrackbar comes before the
// layout has given them their place.
void ImageWindow::ResizePicture(int width, int height) {
    if (autosize_) return;
    int rowsHeight = 0;
    for (const Trackbar& trackbar : trackbars_) rowsHeight += trackbar.slider->parentWidget()->sizeHint().height();
    pendingFrameSize_.reset();
    ResizeClient({std::max(1, width), std::max(1, height) + rowsHeight});
}

// Before the frame is known the place is asked for once it is. A window
// not shown yet is put there first as near as Qt can; a shown one is left
// alone, as Qt would place it again by itself when the frame comes, in whole
// logical pixels.
void ImageWindow::MoveFrame(int x, int y) {
    ApplyPendingFrameSize();
    if (qtapp::FrameMargins(*this)) {
        PlaceFrame({x, y}, size());
    } else {
        if (!isVisible()) move(x, y);
        pendingFramePlace_ = QPoint(x, y);
    }
    RememberFrame();
}

// Qt finds the widget under the pointer by the position rounded to whole
// logical pixels, so on a scaled screen the picture area's last device
// pixels can send their events to this window instead; they are passed on.
void ImageWindow::PassToPicture(QMouseEvent* event) {
    const QPointF inPicture = event->scenePosition() - QPointF(picture_->mapTo(this, QPoint(0, 0)));
    if (inPicture.x() < 0 || inPicture.y() < 0 || inPicture.x() >= picture_->width() ||
        inPicture.y() >= picture_->height())
        return event->ignore();
    QMouseEvent passed(event->type(), picture_->mapFrom(this, event->position()), event->scenePosition(),
                       event->globalPosition(), event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(picture_, &passed);
}

// ---- Trackbars ----------------------------------------------------------------

ImageWindow::Trackbar* ImageWindow::FindTrackbar(const char* name) {
    for (Trackbar& trackbar : trackbars_)
        if (trackbar.name == name) return &trackbar;
    return nullptr;
}

const ImageWindow::Trackbar* ImageWindow::FindTrackbar(const char* name) const {
    return const_cast<ImageWindow*>(this)->FindTrackbar(name);
}

int ImageWindow::CreateTrackbar(const char* name, int* value, int count, CvTrackbarCallback onChange) {
    Trackbar* trackbar = FindTrackbar(name);
    if (!trackbar) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 4, 2);
        rowLayout->addWidget(new QLabel(QString::fromUtf8(name), row));
        auto* slider = new TrackbarSlider(Qt::Horizontal, row);
        slider->setFocusPolicy(Qt::NoFocus);  // keys stay with the picture
        rowLayout->addWidget(slider, 1);
        layout_->insertWidget(static_cast<int>(trackbars_.size()), row);
        const std::string trackbarName = name;
        connect(slider, &QSlider::valueChanged, this,
                [this, trackbarName](int pos) { TrackbarMoved(trackbarName, pos); });
        trackbars_.push_back({trackbarName, slider, nullptr, nullptr});
        trackbar = &trackbars_.back();
    }
    trackbar->value = value;
    trackbar->onChange = onChange;
    // Setting up the trackbar is no move: no callback.
    const QSignalBlocker quiet(trackbar->slider);
    trackbar->slider->setRange(0, std::max(0, count));
    trackbar->slider->setValue(value ? std::clamp(*value, 0, std::max(0, count)) : 0);
    return 1;
}

int ImageWindow::TrackbarPos(const char* name) const {
    const Trackbar* trackbar = FindTrackbar(name);
    return trackbar ? trackbar->slider->value() : -1;
}

// The callback, run when the position changes, comes last: it may destroy
// this window or add trackbars to it. Its exception reaches the caller.
void ImageWindow::SetTrackbarPos(const char* name, int pos) {
    Trackbar* trackbar = FindTrackbar(name);
    if (!trackbar) return;
    const int position = std::clamp(pos, 0, trackbar->slider->maximum());
    if (trackbar->value) *trackbar->value = position;
    const CallbacksRunning running;
    trackbar->slider->setValue(position);
}

void ImageWindow::TrackbarMoved(const std::string& name, int pos) {
    Trackbar* trackbar = FindTrackbar(name.c_str());
    if (!trackbar) return;
    if (trackbar->value) *trackbar->value = pos;
    if (CvTrackbarCallback onChange = trackbar->onChange) onChange(pos);
}

// ---- Mouse, keys, close ------------------------------------------------------------

void ImageWindow::SetMouseCallback(CvMouseCallback onMouse, void* param) {
    onMouse_ = onMouse;
    mouseParam_ = param;
}

void ImageWindow::ReportMouse(int eventCode, int x, int y, int flags) {
    if (onMouse_) onMouse_(eventCode, x, y, flags, mouseParam_);
}

void ImageWindow::keyPressEvent(QKeyEvent* event) {
    const int code = KeyCharacter(*event);
    if (code < 0) return QWidget::keyPressEvent(event);
    owner_.keyTyped(code);
}

// Only a close from outside reaches here: the library's own destruction
// unlinks the window first and sends no close event. The notice comes first,
// then the window is removed as any other, also when the notice throws.
void ImageWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closing_) return;
    closing_ = true;
    RememberFrame();
    try {
        ReportMouse(CV_EVENT_WINDOW_CLOSED, 0, 0, 0);
    } catch (...) {
        owner_.closedByUser(this);
        throw;
    }
    owner_.closedByUser(this);
}

}  // namespace vislib
