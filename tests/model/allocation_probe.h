// SPDX-License-Identifier: MIT
#pragma once

#include "game.h"
#include "initial_allocation.h"

#include <cstdint>

namespace quorvane {

// What only tests and fuzzers may do with a game's allocation: stop it after a number of
// cycles, and see how the last one ended.
class AllocationProbe {
public:
    static void bound_cycles(Game& game, std::int64_t cycle_bound) { game.allocation_cycle_bound_ = cycle_bound; }
    static AllocationEnd last_end(const Game& game) { return game.allocation_end_; }
};

} // namespace quorvane
