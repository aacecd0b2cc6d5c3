// SPDX-License-Identifier: MIT
// The allocation and its target transcribed step by step from their rules, for tests to compare with.
#pragma once

#include "game_error.h"
#include "game_state.h"
#include "allocation/initial_allocation.h"
#include "messages.h"
#include "random_generator.h"
#include "wide_integers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

// The allocation and its target transcribed step by step: the countries walked one by one,
// all holdings summed every cycle, every 32-bit sum wrapped where it is formed and every
// rounding taken of the exact value. The game's fast forms must agree with these.
namespace reference {

// 32-bit signed arithmetic as the rules count: the sum modulo 2^32.
inline std::int32_t add32(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The nearest integer to integer + value, ties to even, for |integer| < 2^53, which long double
// holds exactly even where it is a double. The long double sum may itself have rounded; its
// exact error (Knuth's two-sum) settles a false tie, and gives back the units that a whole sum
// beyond the significand's reach has lost.
inline std::int64_t round_exact_sum(std::int64_t integer, double value)
{
    const long double a = static_cast<long double>(integer);
    const long double b = value;
    const long double sum = a + b;
    const long double b_part = sum - a;
    const long double error = (a - (sum - b_part)) + (b - b_part);
    // Beyond 2^64 (or not a number) no error brings the sum back within 64 bits.
    if (!(std::fabs(sum) < 0x1p64L))
        throw quorvane::GameError(std::string(quorvane::messages::fp_invalid_operation));
    // A sum with a fraction lost less than half a unit: its whole part is the exact one, and the
    // error matters only at a tie. A whole sum leaves the error's own fraction to round.
    const bool whole_sum = sum == std::floor(sum);
    const long double base = whole_sum ? sum : std::floor(sum);
    const long double rest = whole_sum ? error : sum - base;
    const long double rest_whole = std::floor(rest);
    const long double fraction = rest - rest_whole;
    const long double tie_breaker = whole_sum ? 0.0L : error;
    quorvane::int128 rounded = static_cast<quorvane::int128>(base) + static_cast<quorvane::int128>(rest_whole);
    if (fraction > 0.5L || (fraction == 0.5L && (tie_breaker > 0 || (tie_breaker == 0 && (rounded & 1) != 0))))
        ++rounded;
    if (rounded < std::numeric_limits<std::int64_t>::min() || rounded > std::numeric_limits<std::int64_t>::max())
        throw quorvane::GameError(std::string(quorvane::messages::fp_invalid_operation));
    return static_cast<std::int64_t>(rounded);
}

// The target: the running value replaced by the rounding of (running value + cap[i]) for
// each i in order, used as a 32-bit integer; the same sums without wrapping decide the limits.
inline std::int32_t allocation_target(const quorvane::GameState& s)
{
    std::int32_t running = 0;
    quorvane::int128 wrapped_off = 0; // what the 32-bit running value has lost to wrapping
    for (int i = 1; i <= quorvane::countries; ++i) {
        const std::int64_t rounded = round_exact_sum(running, s.country_capacity[i]);
        running = static_cast<std::int32_t>(rounded);
        wrapped_off += static_cast<quorvane::int128>(rounded) - running;
    }
    const quorvane::int128 unwrapped = wrapped_off + running;
    if (unwrapped > std::numeric_limits<std::int32_t>::max() - s.invest ||
        unwrapped < std::numeric_limits<std::int32_t>::min())
        throw quorvane::GameError(std::string(quorvane::messages::capacities_beyond_limits));
    return running;
}

// The allocation, with the game's endings for data on which the rules never end: a search
// that finds no room in 50 countries, and a cycle that would begin below the target with no
// country where either player's step changes a holding. A cycle_bound stops it after that
// many cycles. A step that would pass 2^31 - 1 raises the beyond-limits failure.
inline quorvane::AllocationEnd allocation(quorvane::GameState& s, std::int32_t target, quorvane::RandomGenerator& g,
                                          std::int64_t cycle_bound = quorvane::unbounded_cycles)
{
    using namespace quorvane;
    auto& h1 = s.country_estimated[1];
    auto& h2 = s.country_estimated[2];
    auto has_room = [&](int i) { return static_cast<double>(add32(h1[i], h2[i])) < s.country_capacity[i]; };
    // Player mine's step in country i, as the rules do it.
    auto stepped = [&](std::int32_t mine, std::int32_t other, int i) {
        mine = add32(mine, s.invest);
        if (static_cast<double>(add32(mine, other)) > s.country_capacity[i])
            mine = static_cast<std::int32_t>(round_exact_sum(-std::int64_t{other}, s.country_capacity[i]));
        return mine;
    };
    auto search = [&] {
        for (int examined = 0; examined < countries; ++examined) {
            if (has_room(s.country_mouse))
                return true;
            s.country_mouse = s.country_mouse == countries ? 1 : s.country_mouse + 1;
        }
        return false;
    };
    auto total = [&] {
        std::int32_t sum = 0;
        for (int i = 1; i <= countries; ++i)
            sum = add32(sum, add32(h1[i], h2[i]));
        return sum;
    };
    // Player mine's step in country c, refused unchanged if its holding, both or the total would pass 2^31 - 1.
    auto take_step = [&](auto& mine, const auto& other, int c) {
        constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
        const std::int64_t grown = std::int64_t{mine[c]} + s.invest;
        if (grown > largest || grown + other[c] > largest)
            throw GameError(std::string(messages::capacities_beyond_limits));
        const std::int32_t after = stepped(mine[c], other[c], c);
        // Nothing has wrapped before this step, so the 32-bit total is the whole one.
        if (std::int64_t{total()} - mine[c] + after > largest)
            throw GameError(std::string(messages::capacities_beyond_limits));
        mine[c] = after;
    };
    auto something_can_change = [&] {
        for (int i = 1; i <= countries; ++i)
            if (has_room(i) && (stepped(h1[i], h2[i], i) != h1[i] || stepped(h2[i], h1[i], i) != h2[i]))
                return true;
        return false;
    };
    for (std::int64_t cycles = 0;; ++cycles) {
        if (total() < target && !something_can_change())
            return AllocationEnd::nothing_can_change;
        if (cycles == cycle_bound)
            return AllocationEnd::cycle_bound_reached;
        s.country_mouse = g.draw_country();
        if (!search())
            return AllocationEnd::no_room_left;
        take_step(h1, h2, s.country_mouse);
        s.country_mouse = g.draw_country();
        if (!search())
            return AllocationEnd::no_room_left;
        take_step(h2, h1, s.country_mouse);
        if (total() >= target)
            return AllocationEnd::target_reached;
    }
}

} // namespace reference
