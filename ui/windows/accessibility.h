// SPDX-License-Identifier: MIT
// What Qt's accessibility layer gets wrong for this program, set right.
#pragma once

#include <QString>

class QAction;
class QWidget;

// Teaches Qt's accessibility layer what its defaults get wrong for this program: a top-level
// widget marked as a dialog is announced as a dialog (not as a filler); a menu entry is named
// without its "&", says its access letters as its key binding and its description, and one
// with no text gets a name that says it does nothing; a text panel shows a screen reader its
// text alone, without the viewport and hidden scroll bars inside it, and the bars of a chart
// panel as blanks. Qt's translations are loaded as soon as a screen reader is there, before
// Qt's bridge names the roles. Safe to call more than once; call before the first window is
// shown.
void install_accessible_roles();

// What a screen reader says of a menu entry besides its name, and the keys that choose it from
// the window: `path` as Qt writes keys ("Alt+M, B"), `letter` the entry's own within its menu.
void describe_menu_entry(QAction& entry, const QString& description, const QString& letter, const QString& path);

// Marks a text panel whose lines draw bars with block glyphs: a screen reader reads them as
// blanks, so that a line says its words and figures alone.
void read_chart_bars_as_blanks(QWidget& panel);
