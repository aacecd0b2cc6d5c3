// SPDX-License-Identifier: MIT
// The game's main window (TForm1).
#pragma once

#include "game.h"
#include "operation.h"
#include "repartitions_display.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QShowEvent;
class TextPanelWidget;

namespace main_window_layout {
struct Control;
struct ContinentMenu;
} // namespace main_window_layout

// The game's main window: five text panels the game writes, eight buttons that each run one
// game operation, and five continent menus that choose the country the views show.
class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window from its layout and gives the game its five panels; `repartitions`
    // is the window the sector breakdown export shows, handed the export just made.
    TForm1(quorvane::Game& game, RepartitionsDisplay& repartitions, QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    TextPanelWidget* Memo1 = nullptr;
    TextPanelWidget* Memo2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button11 = nullptr;
    TextPanelWidget* Memo5 = nullptr;
    QPushButton* Beginning = nullptr;
    TextPanelWidget* Memo6 = nullptr;
    TextPanelWidget* Memo7 = nullptr;
    QPushButton* Button13 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Africa1 = nullptr;
    QMenu* amerika1 = nullptr;
    QMenu* asia1 = nullptr;
    QMenu* europe1 = nullptr;
    QMenu* oceania1 = nullptr;
    QAction* N9 = nullptr;
    QAction* N8 = nullptr;
    QAction* N7 = nullptr;
    QAction* N6 = nullptr;
    QAction* N5 = nullptr;
    QAction* N4 = nullptr;
    QAction* N3 = nullptr;
    QAction* N2 = nullptr;
    QAction* N1 = nullptr;
    QAction* Egypt1 = nullptr;
    QAction* N18 = nullptr;
    QAction* N17 = nullptr;
    QAction* N16 = nullptr;
    QAction* N15 = nullptr;
    QAction* N14 = nullptr;
    QAction* N13 = nullptr;
    QAction* N12 = nullptr;
    QAction* N11 = nullptr;
    QAction* Argentina1 = nullptr;
    QAction* Mexique1 = nullptr;
    QAction* N10 = nullptr;
    QAction* N27 = nullptr;
    QAction* N26 = nullptr;
    QAction* N25 = nullptr;
    QAction* N24 = nullptr;
    QAction* N23 = nullptr;
    QAction* N22 = nullptr;
    QAction* N21 = nullptr;
    QAction* N20 = nullptr;
    QAction* N19 = nullptr;
    QAction* Egypt2 = nullptr;
    QAction* N36 = nullptr;
    QAction* N35 = nullptr;
    QAction* N34 = nullptr;
    QAction* N33 = nullptr;
    QAction* N32 = nullptr;
    QAction* N31 = nullptr;
    QAction* N30 = nullptr;
    QAction* N29 = nullptr;
    QAction* N28 = nullptr;
    QAction* Russia1 = nullptr;
    QAction* N45 = nullptr;
    QAction* N44 = nullptr;
    QAction* N43 = nullptr;
    QAction* N42 = nullptr;
    QAction* N41 = nullptr;
    QAction* N40 = nullptr;
    QAction* N39 = nullptr;
    QAction* N38 = nullptr;
    QAction* Cambodgia1 = nullptr;
    QAction* Laos1 = nullptr;
    QAction* N37 = nullptr;

    // Click handlers: each takes the clicked control, ignores it and runs its one operation.
    void BeginningClick(QObject* Sender);
    void Button9Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Button11Click(QObject* Sender);
    void Button13Click(QObject* Sender);
    // The sector breakdown export, which no control of the layout runs; keyboard shortcuts
    // of the window reach it.
    void Button5Click(QObject* Sender);
    void Button10Click(QObject* Sender);
    void Button12Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void Button8Click(QObject* Sender);

    // Country items: each stores its item's country index in country_mouse.
    void N9Click(QObject* Sender);
    void N8Click(QObject* Sender);
    void N7Click(QObject* Sender);
    void N6Click(QObject* Sender);
    void N5Click(QObject* Sender);
    void N4Click(QObject* Sender);
    void N3Click(QObject* Sender);
    void N2Click(QObject* Sender);
    void N1Click(QObject* Sender);
    void Egypt1Click(QObject* Sender);
    void N18Click(QObject* Sender);
    void N17Click(QObject* Sender);
    void N16Click(QObject* Sender);
    void N15Click(QObject* Sender);
    void N14Click(QObject* Sender);
    void N13Click(QObject* Sender);
    void N12Click(QObject* Sender);
    void N11Click(QObject* Sender);
    void Argentina1Click(QObject* Sender);
    void Mexique1Click(QObject* Sender);
    void N27Click(QObject* Sender);
    void N26Click(QObject* Sender);
    void N25Click(QObject* Sender);
    void N24Click(QObject* Sender);
    void N23Click(QObject* Sender);
    void N22Click(QObject* Sender);
    void N21Click(QObject* Sender);
    void N20Click(QObject* Sender);
    void N19Click(QObject* Sender);
    void Egypt2Click(QObject* Sender);
    void N36Click(QObject* Sender);
    void N35Click(QObject* Sender);
    void N34Click(QObject* Sender);
    void N33Click(QObject* Sender);
    void N32Click(QObject* Sender);
    void N31Click(QObject* Sender);
    void N30Click(QObject* Sender);
    void N29Click(QObject* Sender);
    void N28Click(QObject* Sender);
    void Russia1Click(QObject* Sender);
    void N45Click(QObject* Sender);
    void N44Click(QObject* Sender);
    void N43Click(QObject* Sender);
    void N42Click(QObject* Sender);
    void N41Click(QObject* Sender);
    void N40Click(QObject* Sender);
    void N39Click(QObject* Sender);
    void N38Click(QObject* Sender);
    void Cambodgia1Click(QObject* Sender);
    void Laos1Click(QObject* Sender);

    void setVisible(bool visible) override;
    // The player asked for the window's place (Qt's -qwindowgeometry or -geometry): it is not
    // centred when first shown.
    void keep_asked_place() { centre_when_shown_ = false; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Walk the layout's tables.
    void build_controls(QWidget* client);
    // The control of one row of the layout, in its field, its click connected.
    QWidget* make_control(const main_window_layout::Control& row, QWidget* client);
    void build_menus();
    // A continent's items, in its field, selecting the countries after `countries_before`;
    // `menu_letter` opens the menu.
    void add_country_items(QMenu* menu, const main_window_layout::ContinentMenu& continent, int countries_before,
                           const QString& menu_letter);
    void add_keyboard_shortcuts();
    // Accessible names and descriptions in French of the window, its client area and menu bar.
    void describe_for_screen_readers();
    // The country index an item carries, stored as the selected country.
    void select_country_of(const QAction* item);
    void place_on_desktop();
    // Runs one of the game's operations for a click; a failure goes to the failure box, and an
    // operation that ends well is told to a screen reader in a sentence.
    void run_operation(quorvane::Operation operation, const quorvane::OperationInputs& inputs = {});

    quorvane::Game& game_;
    RepartitionsDisplay& repartitions_;
    bool placed_ = false;
    bool centre_when_shown_ = true;
    // Placed before the map by its own rectangle; its frame is put on the rule once mapped.
    bool frame_check_pending_ = false;
    // An operation that waits for a file keeps the window painting; another click that reaches
    // the window meanwhile (through a screen reader, say) is not run inside it.
    bool operation_under_way_ = false;
};
