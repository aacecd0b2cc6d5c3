// SPDX-License-Identifier: MIT
// The game program: the application object set up as the game needs, and its two windows.
#pragma once

#include "game.h"
#include "main_window.h"
#include "repartitions_display.h"
#include "repartitions_window.h"

#include <QPointer>

// Sets the application object up as the game does: its title from the program file, its
// version, its icon, the name of its desktop entry and the windows' font. Call once the
// QApplication exists, before any widget.
void set_up_application();

// The Repartitions window, made while the program is idle after the main window's first paint
// (start-up then pays for the main window only, and the first export finds it ready), or just
// before its first display if an export comes sooner. Once made it stays, so its panel keeps
// what it showed. It belongs to its owner, the main window, which destroys it.
class RepartitionsOnDemand final : public RepartitionsDisplay {
public:
    RepartitionsOnDemand() = default;
    RepartitionsOnDemand(const RepartitionsOnDemand&) = delete;
    RepartitionsOnDemand& operator=(const RepartitionsOnDemand&) = delete;
    ~RepartitionsOnDemand() override;

    // The window the Repartitions window belongs to; set before the first export.
    void set_owner(QWidget* owner) { owner_ = owner; }

    void show_export(const ExportShown& shown) override;

    // Makes the window, hidden, laid out, polished and with its native window, if it is not made
    // yet.
    void prepare();
    // Prepares the window once the owner has been painted and the program has nothing else to do.
    void prepare_when_idle_after_first_paint();

    // The window once it has been created, otherwise null.
    TForm2* window() const { return Form2_.data(); }

private:
    QWidget* owner_ = nullptr;
    QPointer<TForm2> Form2_;
};

// The game's objects as the program makes them: the one game, its main window and the
// Repartitions window the export shows.
class GameProgram {
public:
    GameProgram();

    TForm1& main_window() { return Form1_; }
    RepartitionsOnDemand& repartitions() { return repartitions_; }
    quorvane::Game& game() { return game_; }

private:
    quorvane::Game game_;
    RepartitionsOnDemand repartitions_;
    TForm1 Form1_;
};
