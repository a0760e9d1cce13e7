#include "qtapp/frame_margins.h"

#include <QWidget>
#include <QWindow>

namespace qtapp {

// The window's own reading, not the widget's frameGeometry(): the widget keeps
// the first answer until its next move or resize, the window asks again once
// the window system has configured it since.
QMargins FrameMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (!handle) return {};
    const QMargins margins = handle->frameMargins();
    const bool offset = margins.left() > 0 || margins.top() > 0;
    const bool whole = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
    return offset && whole ? margins : QMargins();
}

}  // namespace qtapp
