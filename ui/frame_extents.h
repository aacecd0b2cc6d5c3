// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// The frame (left, top, right, bottom) that the window manager will put around a top-level
// window that is not mapped yet, asked for with _NET_REQUEST_FRAME_EXTENTS, in the window's own
// scaled pixels. Empty where there is no X11 window manager, where it does not offer the
// request, or where it does not answer within a short wait: the window then has no frame
// known in advance.
std::optional<QMargins> requested_frame_extents(QWidget& window);
