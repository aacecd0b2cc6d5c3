// SPDX-License-Identifier: MIT
// The program's icon, at every size the window offers.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>

// The program's icon: one 32 by 32 picture in 16 colours, drawn for this game. Other sizes are
// its renditions as the desktop theme has them (icon_rendition), so that a high-density title
// bar or taskbar shows it sharp: those offered are drawn at build time, any other when its size
// is first asked for.
QIcon program_icon();

// The sizes the icon offers: the picture itself and its enlargements.
QList<QSize> program_icon_sizes();

// Whether the application's icon is already the program's, which every window then shows:
// setting it again on a window would send it to the windowing system once more.
bool application_shows_program_icon();
