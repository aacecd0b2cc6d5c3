// SPDX-License-Identifier: MIT
// Where a window's frame goes, and the placement of a window before it is mapped.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window's frame goes: its top-left corner, given the desktop and the frame's outer size.
using FramePlacement = QPoint (*)(const QRect& desktop, const QSize& outer);

// Places a top-level window that is not mapped yet so that the frame the X11 window manager will
// put around it lands where `place` says, to the screen's own pixel: the frame is asked for with
// _NET_REQUEST_FRAME_EXTENTS and every length is taken in the screen's pixels, which a scaled
// window's own pixels cannot always reach. With no window manager at all the window has no
// frame and is placed by its own rectangle. False, with the window left where it was, off X11,
// where the window manager does not offer the request, or where it does not answer within a
// short wait.
bool place_by_requested_frame(QWidget& window, FramePlacement place);
