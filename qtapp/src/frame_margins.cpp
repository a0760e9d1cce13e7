#include "qtapp/frame_margins.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qtapp {

namespace {

// On X11, whether the window manager has reported the window's frame on it
// (_NET_FRAME_EXTENTS); elsewhere there is no report to wait for. Until the
// report Qt measures the frame window itself, and mutter's frame window holds
// invisible resize borders besides the frame; once it is there Qt reads it.
bool FrameReported(const QWindow& handle) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return true;
    xcb_connection_t* connection = x11->connection();
    static const xcb_atom_t extents = [connection] {
        constexpr char kName[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(handle.winId()), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    const bool reported = reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16;
    std::free(reply);
    return reported;
}

}  // namespace

// The window's own reading, not the widget's frameGeometry(): the widget keeps
// the first answer until its next move or resize, the window asks again once
// the window system has configured it since.
QMargins FrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (!handle) return {};
    if (!FrameReported(*handle)) return {};
    const QMargins margins = handle->frameMargins();
    const bool offset = margins.left() > 0 || margins.top() > 0;
    const bool whole = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
    return offset && whole ? margins : QMargins();
}

}  // namespace qtapp
