// SPDX-License-Identifier: MIT
// A seed, a cycle bound and arbitrary bytes as "countries.txt": a new game must fail with one
// of its messages or allocate exactly as the step-by-step rules do, up to the bound. Every
// token of the bytes reads the same with and without the shortcut for usual numbers, the bytes
// read the same in one block and byte by byte, and the capacities are the rules' bit for bit.
#include "block_sources.h"
#include "country_data_file.h"
#include "extended_math.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "game.h"
#include "game_error.h"
#include "messages.h"
#include "reference_allocation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

using namespace quorvane;

namespace {

// The value's bits, or the failure: malformed, or the failure's message.
struct TokenOutcome {
    std::optional<std::uint64_t> bits;
    std::string failure;
    bool operator==(const TokenOutcome&) const = default;
};

TokenOutcome outcome(std::optional<double> (*parse)(std::string_view), std::string_view token)
{
    try {
        const std::optional<double> value = parse(token);
        if (!value)
            return {std::nullopt, "malformed"};
        return {std::bit_cast<std::uint64_t>(*value), {}};
    } catch (const GameError& e) {
        return {std::nullopt, e.what()};
    }
}

// Each run of bytes above 32, cut every 64 bytes as the reader cuts them.
void compare_number_readings(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) <= 32) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && (end - i) < max_token_length && static_cast<unsigned char>(bytes[end]) > 32)
            ++end;
        const std::string_view token = bytes.substr(i, end - i);
        if (outcome(parse_number_token, token) != outcome(parse_number_token_exactly, token))
            fuzz::broken("the number shortcut and from_chars disagree on", token);
        i = end;
    }
}

// The same bytes in one block and byte by byte, which the reader reads byte-wise where in one
// block it takes short tokens and line ends from the bytes it classifies at once.
void compare_block_readings(std::string_view bytes)
{
    GameState whole;
    GameState split;
    MemorySource one_block(bytes);
    FixedBlocks bytewise(bytes);
    const std::string failure = load_failure(whole, one_block);
    if (load_failure(split, bytewise) != failure)
        fuzz::broken("one block and single bytes fail differently", failure);
    // Bit for bit, so that 0 and -0 differ.
    for (int i = 1; i <= countries; ++i)
        for (int k = 1; k <= figures_per_country; ++k)
            if (std::bit_cast<std::uint64_t>(whole.countries_datas[i][k]) !=
                std::bit_cast<std::uint64_t>(split.countries_datas[i][k]))
                fuzz::broken("one block and single bytes read different figures");
}

// The capacities and their total as the rules give them, one country and one sector after the
// other, bit for bit.
void compare_capacities(const GameState& s)
{
    double total = 0;
    for (int i = 1; i <= countries; ++i) {
        const auto& d = s.countries_datas[i];
        double capacity = 0;
        for (int j = 1; j <= sectors; ++j) {
            const Extended first = static_cast<Extended>(s.sector_weights[j].col1_share) * d[1] * d[j + 2] * 0.001_ext;
            const Extended second =
                static_cast<Extended>(d[2]) / 50.0_ext * s.sector_weights[j].col2_share * d[j + 2] * 0.001_ext;
            capacity = static_cast<double>((first + capacity) + second);
        }
        if (std::bit_cast<std::uint64_t>(capacity) != std::bit_cast<std::uint64_t>(s.country_capacity[i]))
            fuzz::broken("capacities differ from the rules'");
        total = static_cast<double>(static_cast<Extended>(total) + capacity);
    }
    if (std::bit_cast<std::uint64_t>(total) != std::bit_cast<std::uint64_t>(s.capacity_total))
        fuzz::broken("capacity totals differ from the rules'");
}

// A new game refused with one of its messages: where the message comes from the target, the
// step-by-step rules must refuse the same. True when that settles the input; false when the
// refusal came from a step of the allocation, which is then compared step by step.
bool refusal_settled(const GameState& state, std::string_view failure)
{
    // Capacities are finite or overflow, so these two come from the target, and the
    // beyond-limits failure also from a step of the allocation that would pass 2^31 - 1.
    if (failure != messages::fp_invalid_operation && failure != messages::capacities_beyond_limits)
        return true;
    std::string theirs;
    try {
        reference::allocation_target(state);
    } catch (const GameError& refusal) {
        theirs = refusal.what();
    }
    if (theirs == failure)
        return true;
    if (!theirs.empty() || failure != messages::capacities_beyond_limits)
        fuzz::broken("target refused differently by the step-by-step rules", failure);
    return false;
}

// The same allocation step by step, from the capacities the game worked out.
void compare_with_reference(const GameState& state, std::uint32_t seed, std::int64_t bound, std::string_view failure,
                            AllocationEnd mine)
{
    GameState expected = state;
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
    if (state.country_estimated != expected.country_estimated)
        fuzz::broken("holdings differ");
    if (state.country_mouse != expected.country_mouse)
        fuzz::broken("country_mouse differs");
}

} // namespace

void fuzz::check_new_game_input(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint32_t seed = input.word();
    const std::int64_t bound = fuzz::cycle_bound(input.byte());
    MemoryFiles files;
    files.country_data = input.rest();
    compare_number_readings(files.country_data);
    compare_block_readings(files.country_data);

    Game game([seed] { return seed; });
    game.attach_files(files);
    std::string_view failure;
    AllocationEnd mine{};
    try {
        mine = game.start_new_game({bound});
    } catch (const GameError& e) {
        failure = fuzz::known_message(e.what(), fuzz::new_game_failures);
        if (failure.empty())
            fuzz::broken("unexpected failure", e.what());
        if (refusal_settled(game.state, failure))
            return;
    }
    compare_capacities(game.state);
    compare_with_reference(game.state, seed, bound, failure, mine);
    if (!is_country_index(game.state.country_mouse))
        fuzz::broken("country_mouse outside 1..50");
    fuzz::check_holdings(game.state);
}
