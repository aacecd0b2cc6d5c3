// SPDX-License-Identifier: MIT
// The one game of a run: its state, the panels it writes and the operations of the buttons.
#pragma once

#include "game_files.h"
#include "game_state.h"
#include "allocation/initial_allocation.h"
#include "breakdown_export.h"
#include "seed_source.h"
#include "text_panel.h"

namespace quorvane {

// The one game of a run: its state, the panels it writes and the operations of the buttons.
// Every operation runs to its end or raises GameError at its failing step; what it changed
// before that step stays changed.
class Game {
public:
    explicit Game(SeedSource seed_source = clock_seed);

    // The five panels the operations write; until attached, output goes nowhere.
    void attach_panels(const Panels& panels);
    // Other files to read and write in place of those of the current directory.
    void attach_files(GameFiles& files) { files_ = &files; }

    // Resets the game, reads "countries.txt", works out the capacities and allocates the holdings
    // within the options' bound; returns how the allocation ended.
    AllocationEnd start_new_game(const AllocationOptions& options = {});
    // Plays one year under the given mode and shows both world panels and the year.
    void play_year(production_mode mode);
    // Shows the player's (1 or 2) holding in the selected country in Memo7.
    void show_player_holdings(int player);
    // Shows the selected country's theoretical turnover in Memo5.
    void show_country_view();
    // Writes the credits into all five panels.
    void show_credits();
    // Makes country (1..50) the selected country, as a country item of the menus does; nothing
    // else changes. An index outside 1..50 leaves the selection as it was.
    void select_country(std::int32_t country);
    // Works out the selected country's ten sector figures, writes "transmis.txt" and then
    // shows the Repartitions window modally with what was exported.
    void export_sector_breakdown(breakdown_variant variant, ModalWindow& repartitions);

    GameState state;

private:
    TextPanel& memo1() const { return *panels_.Memo1; }
    TextPanel& memo2() const { return *panels_.Memo2; }
    TextPanel& memo5() const { return *panels_.Memo5; }
    TextPanel& memo6() const { return *panels_.Memo6; }
    TextPanel& memo7() const { return *panels_.Memo7; }

    SeedSource seed_source_;
    Panels panels_;
    GameFiles* files_ = &current_directory_files();
};

} // namespace quorvane
