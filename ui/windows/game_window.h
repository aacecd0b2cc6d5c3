// SPDX-License-Identifier: MIT
// What both windows of the game share before their controls.
#pragma once

#include <QString>

class QPushButton;
class QRect;
class QWidget;

// What both windows of the game have in common before their controls: accessible roles, the
// object name and caption, the program icon where the application does not show it already,
// the windows' font and the button-face background.
void set_up_game_window(QWidget& window, const QString& object_name, const QString& caption);

// A push button of either window at its fixed place: whole border lines at fractional scales,
// and Enter, like Space, pressing it when it has the focus, though it never becomes a default.
QPushButton* make_game_button(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption);
