// SPDX-License-Identifier: MIT
// Running one operation of the player on the game.
#include "operation.h"

namespace quorvane {

// Maps each operation to one call on the game and returns straight after it, letting exceptions
// pass through to the caller. The switch has no default, so compiler warnings can point out an
// enumerator without a case; a value outside the enumeration does nothing.
void run_operation(Game& game, Operation operation, ModalWindow& repartitions, const OperationInputs& inputs)
{
    switch (operation) {
    case Operation::new_game:
        // The returned AllocationEnd is dropped here.
        game.start_new_game(inputs.allocation);
        return;
    case Operation::manual_only:
        game.play_year(production_mode::manual_only);
        return;
    case Operation::manual_and_automaton:
        game.play_year(production_mode::manual_and_automaton);
        return;
    case Operation::automaton_only:
        game.play_year(production_mode::automaton_only);
        return;
    case Operation::select_country:
        // Passed on unchecked; an untouched OperationInputs gives 0, below the first index, 1.
        game.select_country(inputs.country);
        return;
    case Operation::holdings_1:
        game.show_player_holdings(1);
        return;
    case Operation::holdings_2:
        game.show_player_holdings(2);
        return;
    case Operation::country_view:
        game.show_country_view();
        return;
    case Operation::credits:
        game.show_credits();
        return;
    case Operation::weighted_export:
        // Blocks until the user closes the window; an exception earlier in the export leaves it
        // unshown.
        game.export_sector_breakdown(breakdown_variant::weighted_breakdown, repartitions);
        return;
    case Operation::ratio_export:
        game.export_sector_breakdown(breakdown_variant::ratio_breakdown, repartitions);
        return;
    }
}

} // namespace quorvane
