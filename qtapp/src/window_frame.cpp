#include "qtapp/window_frame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace qtapp {

namespace {

// ---- The X11 side: the window manager's reports, read in device pixels ----

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The atoms of one connection; a new application may come with a new one.
struct Atoms {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t supportingCheck = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
};

const Atoms& AtomsOf(xcb_connection_t* connection) {
    static Atoms atoms;
    if (atoms.connection != connection) {
        atoms.connection = connection;
        atoms.frameExtents = Intern(connection, "_NET_FRAME_EXTENTS");
        atoms.supportingCheck = Intern(connection, "_NET_SUPPORTING_WM_CHECK");
        atoms.supported = Intern(connection, "_NET_SUPPORTED");
    }
    return atoms;
}

ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type, uint32_t length) {
    return Owned(xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, length),
                                        nullptr));
}

// The 32-bit values of a property, empty where it is not set.
std::vector<uint32_t> Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                             uint32_t length) {
    const auto reply = Property(connection, window, name, type, length);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t RootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The frame the window manager put on the window (left, right, top, bottom).
std::optional<QMargins> ReportedFrame(xcb_connection_t* connection, xcb_window_t window) {
    const std::vector<uint32_t> extents =
        Values(connection, window, AtomsOf(connection).frameExtents, XCB_ATOM_CARDINAL, 4);
    if (extents.size() != 4) return std::nullopt;
    return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                    static_cast<int>(extents[3]));
}

// Whether a window manager runs that reports frames: its check window names
// itself, and it lists the frame's report among what it supports.
bool FramesAreReported(xcb_connection_t* connection) {
    const Atoms& atoms = AtomsOf(connection);
    const xcb_window_t root = RootOf(connection);
    const std::vector<uint32_t> check = Values(connection, root, atoms.supportingCheck, XCB_ATOM_WINDOW, 1);
    if (check.size() != 1) return false;
    const std::vector<uint32_t> itself = Values(connection, check[0], atoms.supportingCheck, XCB_ATOM_WINDOW, 1);
    if (itself != check) return false;
    const std::vector<uint32_t> supported = Values(connection, root, atoms.supported, XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), atoms.frameExtents) != supported.end();
}

// The position the window manager reads from a configure request: the
// frame's corner (north-west gravity, ICCCM's default) or the client's (static).
bool PositionIsTheFrames(xcb_connection_t* connection, xcb_window_t window) {
    constexpr uint32_t kGravityGiven = 1u << 9;
    constexpr size_t kGravityField = 17;
    constexpr uint32_t kStaticGravity = 10;
    const std::vector<uint32_t> hints =
        Values(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    if (hints.size() <= kGravityField || !(hints[0] & kGravityGiven)) return true;
    return hints[kGravityField] != kStaticGravity;
}

// ---- Logical and device pixels ----

// Qt keeps a screen's corner where the device pixels have it and scales
// from there.
QPointF ScreenOrigin(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? QPointF(screen->geometry().topLeft()) : QPointF();
}

QPoint ToDevice(const QWidget& window, QPoint logical) {
    const QPointF origin = ScreenOrigin(window);
    return ((QPointF(logical) - origin) * window.devicePixelRatioF() + origin).toPoint();
}

QPoint ToLogical(const QWidget& window, QPoint device) {
    const QPointF origin = ScreenOrigin(window);
    return ((QPointF(device) - origin) / window.devicePixelRatioF() + origin).toPoint();
}

int Scaled(int length, qreal factor) { return static_cast<int>(std::lround(length * factor)); }

// The frame's two sides along one axis in whole logical pixels, the same
// both ways between outer and client sizes so that a stored outer size gives
// back its client area; half a pixel goes to the client area.
int FrameLength(qreal deviceLength, qreal scale) { return static_cast<int>(std::ceil(deviceLength / scale - 0.5)); }

// ---- The watch on the frame's reports ----

// The window's exposures: its first comes once the window manager has placed it.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow* handle, std::function<void()> exposed) : QObject(handle), exposed_(std::move(exposed)) {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose) exposed_();
        return false;
    }

private:
    std::function<void()> exposed_;
};

struct FrameWatch {
    QPointer<QWidget> window;
    std::function<void()> reported;
};

class FrameReports : public QAbstractNativeEventFilter {
public:
    void Add(QWidget& window, std::function<void()> reported) {
        Install();
        watches_.push_back({&window, std::move(reported)});
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        xcb_connection_t* connection = X11Connection();
        if (!connection || change->atom != AtomsOf(connection).frameExtents) return false;
        std::erase_if(watches_, [](const FrameWatch& watch) { return !watch.window; });
        for (const FrameWatch& watch : watches_)
            if (watch.window->internalWinId() == change->window)
                // After Qt's own handling of the event, which follows the filters.
                QMetaObject::invokeMethod(watch.window, watch.reported, Qt::QueuedConnection);
        return false;
    }

private:
    void Install() {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || application == installedOn_) return;
        application->installNativeEventFilter(this);
        installedOn_ = application;
    }

    std::vector<FrameWatch> watches_;
    QPointer<QCoreApplication> installedOn_;
};

FrameReports& Reports() {
    static auto* reports = new FrameReports;  // never destroyed: an application may outlive static objects
    return *reports;
}

}  // namespace

std::optional<QMarginsF> FrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (!handle) return std::nullopt;
    xcb_connection_t* connection = X11Connection();
    if (connection) {
        if (auto reported = ReportedFrame(connection, static_cast<xcb_window_t>(handle->winId()))) {
            // The report may come while the window manager still places the
            // window by its own rule, which would win over a request made now.
            if (!handle->isExposed()) return std::nullopt;
            return QMarginsF(*reported);
        }
        if (FramesAreReported(connection)) return std::nullopt;
    }
    // Measured on the window tree before the window manager framed the
    // window, Qt sees the window against itself or against a frame smaller
    // than the client area (0, 0, -319, -319): no frame then.
    const QMarginsF frame = QMarginsF(handle->frameMargins()) * window.devicePixelRatioF();
    const bool whole = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 && frame.bottom() >= 0;
    if (whole && !frame.isNull()) return frame;
    // Wayland's decorations may come with the first exposure: none before is no answer yet.
    if (!connection && !handle->isExposed()) return std::nullopt;
    return QMarginsF();
}

void WatchFrame(QWidget& window, std::function<void()> reported) {
    if (X11Connection()) Reports().Add(window, reported);
    if (QWindow* handle = window.windowHandle()) new ExposeWatch(handle, std::move(reported));
}

namespace {

// The client area's corner in device pixels, from the window system where it
// tells (Qt keeps it in whole logical pixels).
QPointF DeviceCorner(const QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t id = static_cast<xcb_window_t>(window.internalWinId());
    if (connection && id && window.isVisible()) {
        const auto corner = Owned(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, RootOf(connection), 0, 0), nullptr));
        if (corner) return {static_cast<qreal>(corner->dst_x), static_cast<qreal>(corner->dst_y)};
    }
    const QPointF origin = ScreenOrigin(window);
    return (QPointF(window.geometry().topLeft()) - origin) * window.devicePixelRatioF() + origin;
}

}  // namespace

QRect OuterRect(const QWidget& window, const QMarginsF& frame) {
    const qreal scale = window.devicePixelRatioF();
    const QPointF origin = ScreenOrigin(window);
    const QPointF corner = (DeviceCorner(window) - QPointF(frame.left(), frame.top()) - origin) / scale + origin;
    const QSize frameSize(FrameLength(frame.left() + frame.right(), scale),
                          FrameLength(frame.top() + frame.bottom(), scale));
    return {corner.toPoint(), window.size() + frameSize};
}

QSize ClientSizeFor(const QWidget& window, QSize outer, const QMarginsF& frame) {
    const qreal scale = window.devicePixelRatioF();
    const auto length = [scale](int outerLength, qreal frameLength) {
        return std::max(1, outerLength - FrameLength(frameLength, scale));
    };
    return {length(outer.width(), frame.left() + frame.right()), length(outer.height(), frame.top() + frame.bottom())};
}

// On X11 the request goes to the window system in device pixels: through Qt
// alone the client area's corner would be the frame's plus the frame's width
// rounded to whole logical pixels. Qt is told first, as near as logical pixels
// go, so that what it asks of the window system later starts from there.
void PlaceFrame(QWidget& window, QPoint corner, QSize client) {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t id = static_cast<xcb_window_t>(window.internalWinId());
    const std::optional<QMarginsF> frame = FrameMargins(window);
    if (!connection || !id || !frame) {
        window.resize(client);
        window.move(corner);
        return;
    }
    const qreal scale = window.devicePixelRatioF();
    const QPoint clientCorner = ToDevice(window, corner) + QPointF(frame->left(), frame->top()).toPoint();
    window.setGeometry(QRect(ToLogical(window, clientCorner), client));
    const QPoint place = PositionIsTheFrames(connection, id) ? ToDevice(window, corner) : clientCorner;
    const uint32_t values[] = {static_cast<uint32_t>(place.x()), static_cast<uint32_t>(place.y()),
                               static_cast<uint32_t>(Scaled(client.width(), scale)),
                               static_cast<uint32_t>(Scaled(client.height(), scale))};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

}  // namespace qtapp
