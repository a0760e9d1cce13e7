// The window manager's frame around a top-level window, and the arithmetic
// of outer rectangles around it. The frame is counted in the device pixels
// the window system reports: on a scaled screen a frame of an odd number of
// device pixels is no whole number of logical pixels.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

namespace qtapp {

// The frame's width on each side of the window's client area in device
// pixels (a fraction where Qt gives it in logical pixels on a fractional
// scale); nothing while it is not known yet. On X11 the window manager
// reports it as _NET_FRAME_EXTENTS on the window, and it counts from the
// window's first exposure, once the window is placed; where no frame is reported
// (no window manager, or one that reports none) it is known at once: the one
// Qt measures on the window tree, else none, the frame then being the window
// itself. Elsewhere it is Qt's own (Wayland's decorations, offscreen's), or
// none once the window is exposed without one.
std::optional<QMarginsF> FrameMargins(const QWidget& window);

// Calls `reported` whenever the frame may have become known or changed: when
// the window is exposed, and on X11 when the window manager reports it, from
// the event loop once Qt has taken the report in.
void WatchFrame(QWidget& window, std::function<void()> reported);

// The window with the frame `frame` around it in logical pixels: the client
// area's corner where the window system has it, its size as Qt has it.
QRect OuterRect(const QWidget& window, const QMarginsF& frame);

// The logical client size that makes the outer size `outer` around `frame`.
QSize ClientSizeFor(const QWidget& window, QSize outer, const QMarginsF& frame);

// Puts the frame's top-left corner at `corner` (logical pixels) and the
// client area at `client`, the corner's device pixels being the corner times
// the scale, whatever the frame's width. The frame must be known.
void PlaceFrame(QWidget& window, QPoint corner, QSize client);

}  // namespace qtapp
