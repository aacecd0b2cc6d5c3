// SPDX-License-Identifier: MIT
// Where a window's frame goes, and the placement of a window before it is mapped.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window's frame goes: its top-left corner, given the desktop and the frame's outer size.
using FramePlacement = QPoint (*)(const QRect& desktop, const QSize& outer);

// How far placing a window before its first map went.
enum class FramePlaced {
    exactly,      // the frame is known and the window is placed by it
    check_on_map, // placed by its own rectangle: the frame is known only once it is mapped
    not_at_all,   // left to the caller (not X11)
};

// Places a top-level window that is not mapped yet so that the frame the X11 window manager will
// put around it lands where `place` says, to the screen's own pixel: every length is taken in
// the screen's pixels, which a scaled window's own pixels cannot always reach. The frame is
// asked for with _NET_REQUEST_FRAME_EXTENTS where the manager offers it; with no window manager
// at all the window has no frame. Where the manager does not offer the request (KWin, fvwm) or
// does not answer it within a short wait, the window is placed by its own rectangle and
// check_on_map says to call place_frame_once_mapped() once it is shown.
FramePlaced place_before_map(QWidget& window, FramePlacement place);

// Called right after the window's first map, before the event loop paints it: waits a short
// while for the window manager's frame (_NET_FRAME_EXTENTS) and, if the frame is not where
// `place` says, moves the window once so that it is. A compositing manager shows the window
// only once it has painted, so the player never sees it elsewhere.
void place_frame_once_mapped(QWidget& window, FramePlacement place);
