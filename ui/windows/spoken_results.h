// SPDX-License-Identifier: MIT
// The short French sentence a screen reader hears after each operation.
#pragma once

#include "operation.h"

#include <QString>
#include <QStringList>

// What a player who cannot see the panels wants to hear once an operation has run: one short
// French sentence made of the lines it wrote, so that nobody has to visit each panel.
struct PanelLines {
    QStringList memo1, memo2, memo5, memo6, memo7;
};

// The sentence for an operation that ended well, from the panels' lines as it left them; empty
// for the operations that say enough by themselves (a country choice closes its menu, an export
// opens its window).
QString spoken_result(quorvane::Operation operation, const PanelLines& panels);
