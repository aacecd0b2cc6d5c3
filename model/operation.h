// SPDX-License-Identifier: MIT
// Every operation the player can run, listed once, with one way to run one.
#pragma once

#include "game.h"
#include "allocation/initial_allocation.h"
#include "breakdown_export.h"

#include <array>
#include <cstdint>

namespace quorvane {

// Every operation the player can run, one per control, menu item or export; the fuzzers'
// inputs number them in this order.
enum class Operation : std::uint8_t {
    new_game,
    manual_only,
    manual_and_automaton,
    automaton_only,
    select_country,
    holdings_1,
    holdings_2,
    country_view,
    credits,
    weighted_export,
    ratio_export,
};

inline constexpr std::array all_operations{
    Operation::new_game,       Operation::manual_only,     Operation::manual_and_automaton, Operation::automaton_only,
    Operation::select_country, Operation::holdings_1,      Operation::holdings_2,           Operation::country_view,
    Operation::credits,        Operation::weighted_export, Operation::ratio_export,
};

// What an operation takes besides the game, where it takes anything.
struct OperationInputs {
    std::int32_t country = 0;          // select_country: the index its menu item carries
    AllocationOptions allocation = {}; // new_game
};

// Runs one operation on the game as its control does; exports end by showing repartitions.
// Failures are raised as the operation raises them.
void run_operation(Game& game, Operation operation, ModalWindow& repartitions, const OperationInputs& inputs = {});

// Whether the operation writes "transmis.txt" and shows the Repartitions window.
constexpr bool is_export(Operation operation)
{
    return operation == Operation::weighted_export || operation == Operation::ratio_export;
}

} // namespace quorvane
