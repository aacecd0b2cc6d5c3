// SPDX-License-Identifier: MIT
// A game state set as a new game leaves it before its allocation, for the operations' tests.
#pragma once

#include "game_state.h"

#include <string>

// Sets the state as a new game leaves it before its allocation: the tests of the operations
// then place the holdings, figures and capacities they need by hand.
inline void set_up_as_new_game(quorvane::GameState& state)
{
    state.country_mouse = 1;
    state.action1 = true;
    state.invest = quorvane::invest_at_new_game;
    for (int i = 1; i <= quorvane::countries; ++i)
        state.country_names[i] = std::string(quorvane::country_table[i]);
    state.sector_weights = quorvane::sector_weight_table;
    state.world_bits = quorvane::world_bits_at_new_game;
    state.productivity_1 = 1.0;
    state.active_pct_1 = 100.0;
    state.productivity_2 = 1.0;
    state.active_pct_2 = 100.0;
    state.year = quorvane::starting_year;
}
