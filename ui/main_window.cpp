// SPDX-License-Identifier: MIT
#include "main_window.h"

#include "access_letters.h"
#include "accessibility.h"
#include "frame_extents.h"
#include "help_box.h"
#include "program_icon.h"
#include "text_panel_widget.h"
#include "window_font.h"
#include "whole_pixel_style.h"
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

#include <array>

namespace {

constexpr QSize client_size{486, 280};
constexpr int button1_font_pixels = 5;

// Keys that run the sector breakdown export; Ctrl combinations never meet the menus' access
// letters, which are taken with Alt or alone inside an open menu.
constexpr auto weighted_breakdown_key = Qt::CTRL | Qt::Key_P;
constexpr auto ratio_breakdown_key = Qt::CTRL | Qt::Key_R;

struct CountryItem {
    QAction* TForm1::*field;
    const char* name;
    void (TForm1::*handler)(QObject*);
};

struct ContinentMenu {
    QMenu* TForm1::*field;
    const char* name;
    const char* caption;
    std::array<CountryItem, 10> items;
    // "amerique" and "oceanie" end with a blank item that does nothing.
    QAction* TForm1::*blank_field;
    const char* blank_name;
};

// The menus in menu-bar order and their items in country-index order: the k-th item overall
// selects country k.
// clang-format off
const std::array<ContinentMenu, 5> continent_menus{{
    {&TForm1::Africa1, "Africa1", "afrique",
     {{{&TForm1::N9, "N9", &TForm1::N9Click},
       {&TForm1::N8, "N8", &TForm1::N8Click},
       {&TForm1::N7, "N7", &TForm1::N7Click},
       {&TForm1::N6, "N6", &TForm1::N6Click},
       {&TForm1::N5, "N5", &TForm1::N5Click},
       {&TForm1::N4, "N4", &TForm1::N4Click},
       {&TForm1::N3, "N3", &TForm1::N3Click},
       {&TForm1::N2, "N2", &TForm1::N2Click},
       {&TForm1::N1, "N1", &TForm1::N1Click},
       {&TForm1::Egypt1, "Egypt1", &TForm1::Egypt1Click}}},
     nullptr, nullptr},
    {&TForm1::amerika1, "amerika1", "amerique",
     {{{&TForm1::N18, "N18", &TForm1::N18Click},
       {&TForm1::N17, "N17", &TForm1::N17Click},
       {&TForm1::N16, "N16", &TForm1::N16Click},
       {&TForm1::N15, "N15", &TForm1::N15Click},
       {&TForm1::N14, "N14", &TForm1::N14Click},
       {&TForm1::N13, "N13", &TForm1::N13Click},
       {&TForm1::N12, "N12", &TForm1::N12Click},
       {&TForm1::N11, "N11", &TForm1::N11Click},
       {&TForm1::Argentina1, "Argentina1", &TForm1::Argentina1Click},
       {&TForm1::Mexique1, "Mexique1", &TForm1::Mexique1Click}}},
     &TForm1::N10, "N10"},
    {&TForm1::asia1, "asia1", "asie",
     {{{&TForm1::N27, "N27", &TForm1::N27Click},
       {&TForm1::N26, "N26", &TForm1::N26Click},
       {&TForm1::N25, "N25", &TForm1::N25Click},
       {&TForm1::N24, "N24", &TForm1::N24Click},
       {&TForm1::N23, "N23", &TForm1::N23Click},
       {&TForm1::N22, "N22", &TForm1::N22Click},
       {&TForm1::N21, "N21", &TForm1::N21Click},
       {&TForm1::N20, "N20", &TForm1::N20Click},
       {&TForm1::N19, "N19", &TForm1::N19Click},
       {&TForm1::Egypt2, "Egypt2", &TForm1::Egypt2Click}}},
     nullptr, nullptr},
    {&TForm1::europe1, "europe1", "europe",
     {{{&TForm1::N36, "N36", &TForm1::N36Click},
       {&TForm1::N35, "N35", &TForm1::N35Click},
       {&TForm1::N34, "N34", &TForm1::N34Click},
       {&TForm1::N33, "N33", &TForm1::N33Click},
       {&TForm1::N32, "N32", &TForm1::N32Click},
       {&TForm1::N31, "N31", &TForm1::N31Click},
       {&TForm1::N30, "N30", &TForm1::N30Click},
       {&TForm1::N29, "N29", &TForm1::N29Click},
       {&TForm1::N28, "N28", &TForm1::N28Click},
       {&TForm1::Russia1, "Russia1", &TForm1::Russia1Click}}},
     nullptr, nullptr},
    {&TForm1::oceania1, "oceania1", "oceanie",
     {{{&TForm1::N45, "N45", &TForm1::N45Click},
       {&TForm1::N44, "N44", &TForm1::N44Click},
       {&TForm1::N43, "N43", &TForm1::N43Click},
       {&TForm1::N42, "N42", &TForm1::N42Click},
       {&TForm1::N41, "N41", &TForm1::N41Click},
       {&TForm1::N40, "N40", &TForm1::N40Click},
       {&TForm1::N39, "N39", &TForm1::N39Click},
       {&TForm1::N38, "N38", &TForm1::N38Click},
       {&TForm1::Cambodgia1, "Cambodgia1", &TForm1::Cambodgia1Click},
       {&TForm1::Laos1, "Laos1", &TForm1::Laos1Click}}},
     &TForm1::N37, "N37"},
}};
// clang-format on

QLabel* make_label(QWidget* client, const char* name, const QRect& geometry, const char* caption)
{
    auto* label = new QLabel(QString::fromUtf8(caption), client);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    // Drawn from the top-left corner, so that a label above the client area loses its top rows.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

TextPanelWidget* make_panel(QWidget* client, const char* name, const QRect& geometry)
{
    auto* panel = new TextPanelWidget(QString::fromLatin1(name), client);
    panel->setGeometry(geometry);
    return panel;
}

QPushButton* make_button(QWidget* client, const char* name, const QRect& geometry, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), client);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Whole border lines at fractional scales too.
    button->setStyle(whole_pixel_style());
    // Enter, like Space, presses the button that has the focus; no button is the default one.
    button->setAutoDefault(true);
    return button;
}

void describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

QString qt_text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

} // namespace

TForm1::TForm1(quorvane::Game& game, RepartitionsDisplay& repartitions, QWidget* parent)
    : QMainWindow(parent), game_(game), repartitions_(repartitions)
{
    install_accessible_roles();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvane"));
    if (!application_shows_program_icon())
        setWindowIcon(program_icon());
    setFont(game_font(window_font_pixels));
    QPalette button_face = palette();
    button_face.setColor(QPalette::Window, button_face.color(QPalette::Button));
    setPalette(button_face);

    // The controls stand at fixed places in a client area of their own, so that resizing the
    // window neither moves nor resizes them and a control above the area's top is cut off.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    build_controls(client);
    build_menus();
    connect_buttons();
    add_keyboard_shortcuts();
    describe_for_screen_readers();

    // The layout gives the client area's size; the menu bar comes on top of it, as the main
    // window's layout measures it.
    int menu_height = MainMenu1->heightForWidth(client_size.width());
    if (menu_height < 0)
        menu_height = MainMenu1->sizeHint().height();
    resize(client_size.width(), client_size.height() + menu_height);

    game_.attach_panels({Memo1, Memo2, Memo5, Memo6, Memo7});
    // The first control in tab order takes the focus when the window becomes active.
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TForm1::build_controls(QWidget* client)
{
    // Layout order is stacking order: later controls lie on top, labels beneath them all.
    Label2 = make_label(client, "Label2", {248, -3, 31, 13}, "Annee");
    Label1 = make_label(client, "Label1", {24, 32, 12, 13}, "1 :");
    Label3 = make_label(client, "Label3", {112, 32, 12, 13}, "2 :");
    Label6 = make_label(client, "Label6", {207, 38, 187, 13}, "Bits mondiaux production puis chômage");
    Label7 = make_label(client, "Label7", {328, 19, 130, 13}, "selon compilateur americain");
    Memo1 = make_panel(client, "Memo1", {32, 8, 81, 66});
    Memo2 = make_panel(client, "Memo2", {119, 8, 82, 67});
    Button1 = make_button(client, "Button1", {0, 80, 49, 17}, "Vue 1");
    Button2 = make_button(client, "Button2", {0, 104, 49, 17}, "Vue 2");
    Button9 = make_button(client, "Button9", {96, 207, 57, 17}, "manuel pur");
    Button11 = make_button(client, "Button11", {129, 81, 177, 17}, "Je regarde un pays ");
    Memo5 = make_panel(client, "Memo5", {56, 143, 250, 58});
    Beginning = make_button(client, "Beginning", {344, 151, 81, 33}, "Commencement");
    Memo6 = make_panel(client, "Memo6", {248, 8, 41, 33});
    Memo7 = make_panel(client, "Memo7", {129, 97, 281, 48});
    Button13 = make_button(client, "Button13", {312, 56, 129, 33}, "Droits d'auteur gratuits");
    Button3 = make_button(client, "Button3", {168, 208, 105, 18}, "manuel et automate");
    Button4 = make_button(client, "Button4", {288, 207, 97, 17}, "automate pur");

    Button1->setFont(game_font(button1_font_pixels));

    const std::array<QWidget*, 13> tab_order{Memo1,     Memo2, Button1, Button2,  Button9, Button11, Memo5,
                                             Beginning, Memo6, Memo7,   Button13, Button3, Button4};
    for (std::size_t i = 1; i < tab_order.size(); ++i)
        setTabOrder(tab_order[i - 1], tab_order[i]);
}

void TForm1::build_menus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    QStringList menu_captions;
    for (const ContinentMenu& continent : continent_menus)
        menu_captions << QString::fromLatin1(continent.caption);
    const QStringList menu_titles = with_access_letters(menu_captions);

    int country = 0;
    for (std::size_t m = 0; m < continent_menus.size(); ++m) {
        const ContinentMenu& continent = continent_menus[m];
        auto* menu = new QMenu(menu_titles[static_cast<qsizetype>(m)], MainMenu1);
        menu->setObjectName(QString::fromLatin1(continent.name));
        menu->setAccessibleName(QString::fromLatin1(continent.caption));
        // A drop-down menu is a window of its own and would take the desktop's menu font.
        menu->setFont(font());
        MainMenu1->addMenu(menu);
        this->*continent.field = menu;

        QStringList captions;
        for (std::size_t i = 0; i < continent.items.size(); ++i)
            captions << qt_text(quorvane::country_table[country + 1 + static_cast<int>(i)]);
        if (continent.blank_field != nullptr)
            captions << QString();
        const QStringList texts = with_access_letters(captions);

        for (std::size_t i = 0; i < continent.items.size(); ++i) {
            const CountryItem& item = continent.items[i];
            ++country;
            auto* action = menu->addAction(texts[static_cast<qsizetype>(i)]);
            action->setObjectName(QString::fromLatin1(item.name));
            action->setData(country);
            this->*item.field = action;
            connect(action, &QAction::triggered, this,
                    [this, action, handler = item.handler] { (this->*handler)(action); });
        }
        if (continent.blank_field != nullptr) {
            // Choosable, and choosing it only closes the menu.
            auto* blank = menu->addAction(texts.back());
            blank->setObjectName(QString::fromLatin1(continent.blank_name));
            this->*continent.blank_field = blank;
        }
    }
}

void TForm1::connect_buttons()
{
    connect(Beginning, &QPushButton::clicked, this, [this] { BeginningClick(Beginning); });
    connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(Button9); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(Button4); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(Button11, &QPushButton::clicked, this, [this] { Button11Click(Button11); });
    connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(Button13); });
}

void TForm1::add_keyboard_shortcuts()
{
    auto* weighted = new QShortcut(QKeySequence(weighted_breakdown_key), this);
    weighted->setObjectName(QStringLiteral("WeightedBreakdownShortcut"));
    connect(weighted, &QShortcut::activated, this, [this, weighted] { Button5Click(weighted); });
    auto* ratio = new QShortcut(QKeySequence(ratio_breakdown_key), this);
    ratio->setObjectName(QStringLiteral("RatioBreakdownShortcut"));
    connect(ratio, &QShortcut::activated, this, [this, ratio] { Button12Click(ratio); });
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

    // Panels are named for the ear by what they show; what they show at start is their control name.
    describe(Memo1, QStringLiteral("Monde, joueur 1"),
             QStringLiteral("Bits mondiaux du joueur 1 : production, puis chômage."));
    describe(Memo2, QStringLiteral("Monde, joueur 2"),
             QStringLiteral("Bits mondiaux du joueur 2 : production, puis chômage."));
    describe(Memo6, QStringLiteral("Année"), QStringLiteral("L'année de la partie."));
    describe(Memo7, QStringLiteral("Économie du joueur dans le pays"),
             QStringLiteral("Avoir du joueur dans le pays choisi, après Vue 1 ou Vue 2."));
    describe(Memo5, QStringLiteral("Vue du pays"),
             QStringLiteral("Chiffre d'affaires théorique du pays choisi, après Je regarde un pays."));
    Label1->setBuddy(Memo1);
    Label3->setBuddy(Memo2);
    Label2->setBuddy(Memo6);

    describe(Button1, QStringLiteral("Vue 1"), QStringLiteral("Avoir du joueur 1 dans le pays choisi."));
    describe(Button2, QStringLiteral("Vue 2"), QStringLiteral("Avoir du joueur 2 dans le pays choisi."));
    describe(Button9, QStringLiteral("manuel pur"), QStringLiteral("Joue une année en mode manuel pur."));
    describe(Button3, QStringLiteral("manuel et automate"),
             QStringLiteral("Joue une année en mode manuel et automate."));
    describe(Button4, QStringLiteral("automate pur"), QStringLiteral("Joue une année en mode automate pur."));
    describe(Button11, QStringLiteral("Je regarde un pays"),
             QStringLiteral("Chiffre d'affaires théorique du pays choisi."));
    describe(Beginning, QStringLiteral("Commencement"),
             QStringLiteral("Nouvelle partie : année 2000, avoirs tirés au hasard."));
    describe(Button13, QStringLiteral("Droits d'auteur gratuits"),
             QStringLiteral("Affiche les crédits dans tous les panneaux."));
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
    if (platform_places_windows(QGuiApplication::platformName()))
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
    if (place_by_requested_frame(*this, centred_position))
        return;
    move(centred_position(desktop, frameGeometry().size()));
}
