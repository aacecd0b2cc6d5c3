// SPDX-License-Identifier: MIT
#pragma once

#include "game.h"
#include "main_window.h"
#include "modal_window.h"
#include "repartitions_window.h"

#include <memory>

// Sets the application object up as the game does: its title from the program file, its
// version, its icon and the name of its desktop entry. Call once the QApplication exists.
void set_up_application();

// The Repartitions window, created just before its first display: start-up then pays for
// the main window only. Once created it stays, so its panel keeps what it showed.
class RepartitionsOnDemand final : public quorvane::ModalWindow {
public:
    explicit RepartitionsOnDemand(const quorvane::GameState& state) : state_(state) {}

    void show_modal() override;

    // The window once it has been created, otherwise null.
    TForm2* window() const { return Form2_.get(); }

private:
    const quorvane::GameState& state_;
    std::unique_ptr<TForm2> Form2_;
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
