// SPDX-License-Identifier: MIT
// The desktop's rectangle and the centred position of a window on it.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringView>

// The desktop: the smallest rectangle that spans every screen.
QRect desktop_rect(const QList<QRect>& screens);

// Top-left corner of a window of the given outer size centred on the desktop (integer
// division), moved in to the desktop's left and top edges when it would start beyond them.
QPoint centred_position(const QRect& desktop, const QSize& window_frame);

// Whether the windowing system lets a program place its own windows; compositors such as
// Wayland's place them themselves.
bool platform_places_windows(QStringView platform_name);
