// SPDX-License-Identifier: MIT
// The help box "Aide de Quorvane" that F1 opens.
#pragma once

class QWidget;

// The help box "Aide de Quorvane" that F1 opens over the main window: what each control does,
// the two export shortcuts, the files read and written and where, the version and the licence.
// It is modal, closed by Escape or its button, and built only when asked for. It never touches
// the game.
void show_help_box(QWidget* over);
