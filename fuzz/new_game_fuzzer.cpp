// SPDX-License-Identifier: MIT
// A seed, a cycle bound and arbitrary bytes as "countries.txt": a new game must fail with one
// of its messages or allocate exactly as the step-by-step rules do, up to the bound.
#include "fuzz_support.h"
#include "game.h"
#include "game_error.h"
#include "messages.h"
#include "reference_allocation.h"

#include <cstdint>
#include <string>

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint32_t seed = input.word();
    const std::int64_t bound = fuzz::cycle_bound(input.byte());
    MemoryFiles files;
    files.country_data = input.rest();

    Game game([seed] { return seed; });
    game.attach_files(files);
    std::string failure;
    AllocationEnd mine{};
    try {
        mine = game.start_new_game({bound});
    } catch (const GameError& e) {
        const std::string_view message = fuzz::known_message(e.what(), fuzz::new_game_failures);
        if (message.empty())
            fuzz::broken("unexpected failure", e.what());
        failure = message;
        // Capacities are finite or overflow, so these two come from the target, and the
        // beyond-limits failure also from a step of the allocation that would pass 2^31 - 1.
        if (message == messages::fp_invalid_operation || message == messages::capacities_beyond_limits) {
            std::string theirs;
            try {
                reference::allocation_target(game.state);
            } catch (const GameError& e) {
                theirs = e.what();
            }
            if (theirs == failure)
                return 0;
            if (!theirs.empty() || failure != messages::capacities_beyond_limits)
                fuzz::broken("target refused differently by the step-by-step rules", failure);
        } else {
            return 0;
        }
    }

    // The same allocation step by step, from the capacities the game worked out.
    GameState expected = game.state;
    expected.country_estimated[1].fill(0);
    expected.country_estimated[2].fill(0);
    expected.country_mouse = 1;
    std::int32_t target = 0;
    try {
        target = reference::allocation_target(expected);
    } catch (const GameError& e) {
        fuzz::broken("target refused by the step-by-step rules only", e.what());
    }
    if (allocation_target(expected) != target)
        fuzz::broken("targets differ");
    RandomGenerator generator(seed);
    std::string their_failure;
    AllocationEnd end{};
    try {
        end = reference::allocation(expected, target, generator, bound);
    } catch (const GameError& e) {
        their_failure = e.what();
    }
    if (their_failure != failure)
        fuzz::broken("allocations refused differently", failure);
    if (failure.empty() && end != mine)
        fuzz::broken("allocations end differently");
    if (game.state.country_estimated != expected.country_estimated)
        fuzz::broken("holdings differ");
    if (game.state.country_mouse != expected.country_mouse)
        fuzz::broken("country_mouse differs");
    if (!is_country_index(game.state.country_mouse))
        fuzz::broken("country_mouse outside 1..50");
    fuzz::check_holdings(game.state);
    return 0;
}
