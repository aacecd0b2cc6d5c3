// SPDX-License-Identifier: MIT
#pragma once

#include "game_state.h"
#include "random_generator.h"

#include <cstdint>

namespace quorvane {

// The total the allocation runs to: the capacities added one by one, rounding after each.
// Raises the invalid-operation failure when a running value cannot be rounded, and the
// beyond-limits failure for data whose holdings could not be counted in 32 bits.
std::int32_t allocation_target(const GameState& state);

enum class AllocationEnd {
    target_reached,
    no_room_left,      // a search went round all 50 countries without finding room
    nothing_can_change // every country with room is topped up: no further step changes a holding
};

// Grows rows 1 and 2 of country_estimated, which must start at 0, by invest bits at random
// until their total reaches the target; leaves country_mouse on player 2's last country.
// Data on which that never happens end as AllocationEnd says.
AllocationEnd run_initial_allocation(GameState& state, std::int32_t target, RandomGenerator& generator);

} // namespace quorvane
