// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The program's icon: one 32 by 32 picture in 16 colours, drawn for this game.
QIcon program_icon();
