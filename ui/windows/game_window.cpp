// SPDX-License-Identifier: MIT
// What both windows of the game share: roles, name, caption, icon, font and background.
#include "game_window.h"

#include "accessibility.h"
#include "program_icon.h"
#include "whole_pixel_style.h"
#include "window_font.h"

#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QWidget>

// Gives a window already constructed the look and names common to the game's windows, and makes
// the buttons they place at fixed geometry, each owned by its parent widget.
void set_up_game_window(QWidget& window, const QString& object_name, const QString& caption)
{
    install_accessible_roles();
    window.setObjectName(object_name);
    window.setWindowTitle(caption);
    if (!application_shows_program_icon())
        window.setWindowIcon(program_icon());
    window.setFont(game_font(window_font_pixels));
    QPalette button_face = window.palette();
    // palette() returned a copy; only its Window role, the background colour, is replaced before
    // it is set back.
    button_face.setColor(QPalette::Window, button_face.color(QPalette::Button));
    window.setPalette(button_face);
}

QPushButton* make_game_button(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // QWidget::setStyle takes no ownership, so the style has to outlive the button.
    button->setStyle(whole_pixel_style());
    button->setAutoDefault(true);
    return button;
}
