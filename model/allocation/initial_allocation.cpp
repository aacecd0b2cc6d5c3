// SPDX-License-Identifier: MIT
// The allocation's target, and the allocation: by the rules where the target is near, with
// plain runs taken at once where it is far.
#include "allocation/initial_allocation.h"

#include "allocation/allocation_rules.h"
#include "allocation/plain_runs.h"
#include "extended_math.h"
#include "game_error.h"
#include "messages.h"
#include "wide_integers.h"

#include <limits>
#include <string>

namespace quorvane {

std::int32_t allocation_target(const GameState& state)
{
    constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();
    std::int32_t running = 0;
    // The same total without wrapping: the roundings add the same amounts, since wrapping
    // changes the running value by multiples of 2^32, which keep its parity.
    int128 unwrapped = 0;
    for (int i = 1; i <= countries; ++i) {
        const std::int64_t rounded = round_integer_sum(running, state.country_capacity[i]);
        unwrapped += static_cast<int128>(rounded) - running;
        running = static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded));
    }
    // A step may add invest beyond the target before the total is tested.
    if (unwrapped > int32_max - state.invest || unwrapped < int32_min)
        throw GameError(std::string(messages::capacities_beyond_limits));
    return running;
}

AllocationEnd run_allocation_by_the_rules(GameState& state, std::int32_t target, RandomGenerator& generator,
                                          const AllocationOptions& options)
{
    AllocationTables tables;
    AllocationByTheRules allocation(tables, state, target, generator, options.cycle_bound);
    return allocation.run();
}

AllocationEnd run_initial_allocation(GameState& state, std::int32_t target, RandomGenerator& generator,
                                     const AllocationOptions& options)
{
    std::int64_t total = 0;
    for (int c = 1; c <= countries; ++c)
        total += std::int64_t{state.country_estimated[1][c]} + state.country_estimated[2][c];
    if (!target_is_far(target, total, state.invest))
        return run_allocation_by_the_rules(state, target, generator, options);
    AllocationTables tables;
    AllocationByTheRules allocation(tables, state, target, generator, options.cycle_bound);
    // A run is looked for at the start, after a run, and after a step that shortened the plain
    // landings left in some country.
    bool look = true;
    std::uint64_t full_steps = allocation.full_steps_in_live_countries();
    for (;;) {
        if (look) {
            const std::optional<PlainRun> run = plain_run(allocation.view(), options);
            if (run) {
                allocation.take_plain_cycles(*run);
                continue;
            }
            look = false;
        }
        if (allocation.cycle()) {
            allocation.store();
            return allocation.end();
        }
        if (allocation.full_steps_in_live_countries() != full_steps) {
            full_steps = allocation.full_steps_in_live_countries();
            look = true;
        }
    }
}

} // namespace quorvane
