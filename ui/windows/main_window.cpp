// SPDX-License-Identifier: MIT
// The main window: its controls built from the layout's tables.
#include "main_window.h"

#include "access_letters.h"
#include "accessibility.h"
#include "frame_extents.h"
#include "game_window.h"
#include "help_box.h"
#include "main_window_layout.h"
#include "text_panel_widget.h"
#include "window_font.h"
#include "window_placement.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

#include <variant>

namespace {

using main_window_layout::ContinentMenu;
using main_window_layout::Control;

QLabel* make_label(QWidget* client, const Control& row)
{
    auto* label = new QLabel(QString::fromUtf8(row.caption), client);
    label->setObjectName(QString::fromLatin1(row.name));
    label->setGeometry(row.geometry);
    // Drawn from the top-left corner, so that a label above the client area loses its top rows.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

} // namespace

TForm1::TForm1(quorvane::Game& game, RepartitionsDisplay& repartitions, QWidget* parent)
    : QMainWindow(parent), game_(game), repartitions_(repartitions)
{
    set_up_game_window(*this, QStringLiteral("Form1"), QStringLiteral("Quorvane"));

    // The controls stand at fixed places in a client area of their own, so that resizing the
    // window neither moves nor resizes them and a control above the area's top is cut off.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    build_controls(client);
    build_menus();
    add_keyboard_shortcuts();
    describe_for_screen_readers();

    // The layout gives the client area's size; the menu bar comes on top of it, as the main
    // window's layout measures it.
    int menu_height = MainMenu1->heightForWidth(main_window_layout::client_size.width());
    if (menu_height < 0)
        menu_height = MainMenu1->sizeHint().height();
    resize(main_window_layout::client_size.width(), main_window_layout::client_size.height() + menu_height);

    game_.attach_panels({Memo1, Memo2, Memo5, Memo6, Memo7});
    // The first control in tab order takes the focus when the window becomes active.
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm1::build_controls(QWidget* client)
{
    // Creation order is stacking order; tab order follows it, leaving the labels out.
    QWidget* previous_in_tab_order = nullptr;
    for (const Control& row : main_window_layout::controls) {
        QWidget* control = make_control(row, client);
        if (row.font_pixels != 0)
            control->setFont(game_font(row.font_pixels));
        if (row.spoken_name != nullptr)
            control->setAccessibleName(QString::fromUtf8(row.spoken_name));
        if (row.description != nullptr)
            control->setAccessibleDescription(QString::fromUtf8(row.description));
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous_in_tab_order != nullptr)
            setTabOrder(previous_in_tab_order, control);
        previous_in_tab_order = control;
    }
    // A label's panel comes later in the layout than the label. A screen reader names a panel
    // by its label, so the label says the panel's name; its caption stays as it is.
    for (const Control& row : main_window_layout::controls) {
        if (row.labels == nullptr)
            continue;
        QLabel* label = this->*std::get<QLabel * TForm1::*>(row.field);
        label->setBuddy(this->*row.labels);
        label->setAccessibleName((this->*row.labels)->accessibleName());
    }
}

QWidget* TForm1::make_control(const Control& row, QWidget* client)
{
    if (const auto* label = std::get_if<QLabel * TForm1::*>(&row.field))
        return this->**label = make_label(client, row);
    if (const auto* panel = std::get_if<TextPanelWidget * TForm1::*>(&row.field)) {
        auto* widget = new TextPanelWidget(QString::fromLatin1(row.name), client);
        widget->setGeometry(row.geometry);
        return this->**panel = widget;
    }
    auto* button =
        make_game_button(client, QString::fromLatin1(row.name), row.geometry, QString::fromUtf8(row.caption));
    this->*std::get<QPushButton * TForm1::*>(row.field) = button;
    // Connected in the button's own name: a screen reader would take the window receiving the
    // signal for a control the button drives.
    if (row.click != nullptr)
        connect(button, &QPushButton::clicked, button,
                [this, button, handler = row.click] { (this->*handler)(button); });
    return button;
}

void TForm1::build_menus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    QStringList menu_captions;
    for (const ContinentMenu& continent : main_window_layout::continent_menus)
        menu_captions << QString::fromLatin1(continent.caption);
    const QStringList menu_titles = with_access_letters(menu_captions);

    int country = 0;
    for (std::size_t m = 0; m < main_window_layout::continent_menus.size(); ++m) {
        const ContinentMenu& continent = main_window_layout::continent_menus[m];
        auto* menu = new QMenu(menu_titles[static_cast<qsizetype>(m)], MainMenu1);
        menu->setObjectName(QString::fromLatin1(continent.name));
        menu->setAccessibleName(QString::fromLatin1(continent.caption));
        // A drop-down menu is a window of its own and would take the desktop's menu font.
        menu->setFont(font());
        MainMenu1->addMenu(menu);
        this->*continent.field = menu;
        add_country_items(menu, continent, country, access_letter(menu_titles[static_cast<qsizetype>(m)]));
        country += static_cast<int>(continent.items.size());
    }
}

void TForm1::add_country_items(QMenu* menu, const ContinentMenu& continent, int countries_before,
                               const QString& menu_letter)
{
    QStringList captions;
    for (std::size_t i = 0; i < continent.items.size(); ++i)
        captions << qt_text(quorvane::country_table[countries_before + 1 + static_cast<int>(i)]);
    if (continent.blank_field != nullptr)
        captions << QString();
    const QStringList texts = with_access_letters(captions);

    for (std::size_t i = 0; i < continent.items.size(); ++i) {
        const main_window_layout::CountryItem& item = continent.items[i];
        auto* action = menu->addAction(texts[static_cast<qsizetype>(i)]);
        action->setObjectName(QString::fromLatin1(item.name));
        action->setData(countries_before + 1 + static_cast<int>(i));
        this->*item.field = action;
        const QString letter = access_letter(texts[static_cast<qsizetype>(i)]);
        describe_menu_entry(*action,
                            QStringLiteral("%1, pays %2 sur %3.")
                                .arg(QString::fromLatin1(continent.caption))
                                .arg(i + 1)
                                .arg(continent.items.size()),
                            letter, QStringLiteral("Alt+%1, %2").arg(menu_letter, letter));
        connect(action, &QAction::triggered, this, [this, action, handler = item.click] { (this->*handler)(action); });
    }
    if (continent.blank_field != nullptr) {
        // Choosable, and choosing it only closes the menu.
        auto* blank = menu->addAction(texts.back());
        blank->setObjectName(QString::fromLatin1(continent.blank_name));
        this->*continent.blank_field = blank;
    }
}

void TForm1::add_keyboard_shortcuts()
{
    for (const main_window_layout::Shortcut& key : main_window_layout::shortcuts) {
        auto* shortcut = new QShortcut(QKeySequence(key.key), this);
        shortcut->setObjectName(QString::fromLatin1(key.name));
        connect(shortcut, &QShortcut::activated, this,
                [this, shortcut, handler = key.run] { (this->*handler)(shortcut); });
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("HelpShortcut"));
    connect(help, &QShortcut::activated, this, [this] { show_help_box(this); });
}

void TForm1::describe_for_screen_readers()
{
    // The exports have no control; a screen reader announces their keys with the window.
    setAccessibleDescription(QStringLiteral("Ctrl+P : export de la répartition par secteur, pondérée, du pays choisi. "
                                            "Ctrl+R : le même export, en ratios. F1 : aide."));
    centralWidget()->setAccessibleName(QStringLiteral("Plateau du jeu"));
    MainMenu1->setAccessibleName(QStringLiteral("Continents"));
    MainMenu1->setAccessibleDescription(QStringLiteral("Chaque menu choisit le pays des vues et de l'export."));
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    // A scaled window asks the window manager for size steps of a few pixels; counted from its
    // own size, they keep the manager from rounding the layout's size down.
    setBaseSize(size());
    if (centre_when_shown_ && platform_places_windows(QGuiApplication::platformName()))
        place_on_desktop();
}

void TForm1::place_on_desktop()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QRect desktop = desktop_rect(screens);
    // A window manager's frame is known only once the window is mapped, unless it is asked for
    // first; placing by it now keeps the window from jumping after it appears.
    switch (place_before_map(*this, centred_position)) {
    case FramePlaced::exactly:
        return;
    case FramePlaced::check_on_map:
        frame_check_pending_ = true;
        return;
    case FramePlaced::not_at_all:
        move(centred_position(desktop, frameGeometry().size()));
        return;
    }
}

void TForm1::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    // Right after the map, before the event loop runs and paints the window.
    if (visible && frame_check_pending_) {
        frame_check_pending_ = false;
        place_frame_once_mapped(*this, centred_position);
    }
}
