// SPDX-License-Identifier: MIT
// A main window shown over a fresh game, with a stand-in for the Repartitions window.
#pragma once

#include "counting_modal_window.h"
#include "game.h"
#include "main_window.h"

#include <utility>

// A main window over a fresh game, with a stand-in for the Repartitions window, shown.
struct ShownMainWindow {
    explicit ShownMainWindow(quorvane::SeedSource seed = quorvane::clock_seed)
        : game(std::move(seed)), form(game, repartitions)
    {
        form.show();
    }

    quorvane::Game game;
    CountingModalWindow repartitions;
    TForm1 form;
};
