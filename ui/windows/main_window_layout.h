// SPDX-License-Identifier: MIT
// The main window as data: its controls, its continent menus and its keys.
#pragma once

#include "main_window.h"

#include <QKeyCombination>
#include <QRect>
#include <QSize>

#include <array>
#include <variant>

// The main window as data: its controls, its continent menus and the keys of the handlers no
// control runs. TForm1's constructor walks these tables; nothing else builds the window.
namespace main_window_layout {

using Handler = void (TForm1::*)(QObject* Sender);

// The client area's size; the menu bar comes on top of it.
inline constexpr QSize client_size{486, 280};

// One control of the client area; the field it goes into says its kind.
struct Control {
    std::variant<QLabel * TForm1::*, TextPanelWidget * TForm1::*, QPushButton * TForm1::*> field;
    const char* name;
    QRect geometry;
    const char* caption = nullptr; // a panel shows its own name instead
    Handler click = nullptr;
    // What a screen reader says of a panel or a button; a label is read as its caption.
    const char* spoken_name = nullptr;
    const char* description = nullptr;
    // The panel a label stands for, where it has one.
    TextPanelWidget* TForm1::*labels = nullptr;
    // A font of its own, in pixels of character height; 0 for the window's font.
    int font_pixels = 0;
};

// The controls in layout order, which is their stacking order (later ones on top, labels
// beneath them all) and, leaving the labels out, their tab order.
extern const std::array<Control, 18> controls;

struct CountryItem {
    QAction* TForm1::*field;
    const char* name;
    Handler click;
};

struct ContinentMenu {
    QMenu* TForm1::*field;
    const char* name;
    const char* caption;
    std::array<CountryItem, 10> items;
    // "amerique" and "oceanie" end with a blank item that does nothing.
    QAction* TForm1::*blank_field = nullptr;
    const char* blank_name = nullptr;
};

// The menus in menu-bar order and their items in country-index order: the k-th item overall
// selects country k, whose name is its caption.
extern const std::array<ContinentMenu, 5> continent_menus;

// Keys of the window that run a handler no control runs.
struct Shortcut {
    const char* name;
    QKeyCombination key;
    Handler run;
};

extern const std::array<Shortcut, 2> shortcuts;

} // namespace main_window_layout
