// SPDX-License-Identifier: MIT
#pragma once

#include "game_state.h"
#include "random_generator.h"

#include <cstdint>
#include <limits>

namespace quorvane {

// The total the allocation runs to: the capacities added one by one to a running value,
// which is rounded exactly after each addition and kept as a 32-bit integer. Raises the
// invalid-operation failure for the first sum that cannot be rounded into 64 bits, and the
// beyond-limits failure when the total, counted without wrapping, leaves no room for a step
// of invest within 32 bits.
std::int32_t allocation_target(const GameState& state);

enum class AllocationEnd {
    target_reached,
    no_room_left,        // a search went round all 50 countries without finding room
    nothing_can_change,  // every country with room is topped up: no further step changes a holding
    cycle_bound_reached, // only under a bound given in AllocationOptions
};

inline constexpr std::int64_t unbounded_cycles = std::numeric_limits<std::int64_t>::max();

// How far an allocation may run: the game runs it to its end; tests, fuzzers and benchmarks
// stop it after a number of cycles to reach states quickly.
struct AllocationOptions {
    std::int64_t cycle_bound = unbounded_cycles; // >= 1
};

// Grows rows 1 and 2 of country_estimated, which must start at 0, by invest (> 0) bits at
// random until their total reaches the target; leaves country_mouse on player 2's last
// country. Data on which that never happens end as AllocationEnd says; so does a run that has
// done options.cycle_bound cycles. A step that would carry a holding, a combined holding or the
// total past 2^31 - 1 raises the beyond-limits failure instead, with the holdings as they were
// before it and country_mouse on its country.
AllocationEnd run_initial_allocation(GameState& state, std::int32_t target, RandomGenerator& generator,
                                     const AllocationOptions& options = {});

} // namespace quorvane
