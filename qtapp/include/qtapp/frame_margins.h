// The window manager's frame around a top-level window, as far as it is known.
#pragma once

#include <QMargins>

class QWidget;

namespace qtapp {

// The frame's width on each side of the window's client area; null while the
// window is not framed yet. Asked before the window manager has framed the
// window, or while it is still building the frame, Qt measures the window
// against itself or against a frame smaller than the client area (0, 0, -319,
// -319 is seen): only a frame that holds the client area at an offset is known.
// On X11 the frame is known once the window manager has reported it on the
// window: before, Qt measures the frame window, which mutter makes wider than
// the frame by invisible resize borders.
QMargins FrameMargins(const QWidget& window);

}  // namespace qtapp
