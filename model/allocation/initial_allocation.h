// SPDX-License-Identifier: MIT
// The initial allocation of a new game: its target, how it ends, and how it may be bounded.
#pragma once

#include "game_state.h"
#include "random_generator.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <thread>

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

// Starts a thread that runs `work`; throws, as std::thread does, when none can be had.
using ThreadStart = std::thread (*)(const std::function<void()>& work);

// How far an allocation may run and how it may use threads: the game runs it to its end on
// the processors the process may use; tests, fuzzers and benchmarks stop it after a number
// of cycles to reach states quickly, or choose its threads.
struct AllocationOptions {
    std::int64_t cycle_bound = unbounded_cycles; // >= 1
    // How many stretches each run of cycles counted at once is split into, counted side by
    // side: 0 for as many as the processors the process may use allow, once a run is long
    // enough to be worth it; 1 for no thread beside the caller's own.
    unsigned threads = 0;
    // How those threads are started: std::thread when empty.
    ThreadStart start_thread = nullptr;
};

// Grows rows 1 and 2 of country_estimated, which must start at 0, by invest (> 0) bits at
// random until their total reaches the target; leaves country_mouse on player 2's last
// country. Data on which that never happens end as AllocationEnd says; so does a run that has
// done options.cycle_bound cycles. A step that would carry a holding, a combined holding or the
// total past 2^31 - 1 raises the beyond-limits failure instead, with the holdings as they were
// before it and country_mouse on its country.
AllocationEnd run_initial_allocation(GameState& state, std::int32_t target, RandomGenerator& generator,
                                     const AllocationOptions& options = {});

// The same by the rules alone, one cycle after the other, whatever the target: what the game
// does when the target is near, and what every faster way is tested against.
AllocationEnd run_allocation_by_the_rules(GameState& state, std::int32_t target, RandomGenerator& generator,
                                          const AllocationOptions& options = {});

} // namespace quorvane
