// SPDX-License-Identifier: MIT
// The desktop's rectangle and the centred position of a window on it.
#include "window_placement.h"

#include <QStringList>

// Pure geometry and a name lookup: the desktop computed here is what centred_position takes to
// place a frame.
QRect desktop_rect(const QList<QRect>& screens)
{
    // A null rectangle adds nothing to a union, so no screens gives a null desktop.
    QRect desktop;
    for (const QRect& screen : screens)
        desktop = desktop.united(screen);
    return desktop;
}

QPoint centred_position(const QRect& desktop, const QSize& window_frame)
{
    int left = desktop.left() + desktop.width() / 2 - window_frame.width() / 2;
    int top = desktop.top() + desktop.height() / 2 - window_frame.height() / 2;
    // A frame 1000 wide on an 800-wide desktop at 0 would start at -100; it starts at 0 and
    // overruns the right edge.
    if (left < desktop.left())
        left = desktop.left();
    if (top < desktop.top())
        top = desktop.top();
    return {left, top};
}

bool platform_places_windows(QStringView platform_name)
{
    static const QStringList placing = {QStringLiteral("xcb"), QStringLiteral("offscreen"), QStringLiteral("windows"),
                                        QStringLiteral("cocoa")};
    return placing.contains(platform_name);
}
