// SPDX-License-Identifier: MIT
#include "program_icon.h"

#include <QPixmap>

// The same picture is turned into the installed theme icon at build time, so the window and the
// desktop show one drawing.
#include "program_icon.xpm"

QIcon program_icon()
{
    return QIcon(QPixmap(program_icon_xpm));
}
