// SPDX-License-Identifier: MIT
#include "initial_allocation.h"

#include "extended_math.h"
#include "game_error.h"
#include "messages.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorvane {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();

// Every 32-bit sum of the allocation wraps, as 32-bit integers do.
constexpr std::int32_t wrapped(std::int64_t value)
{
    return static_cast<std::int32_t>(value);
}

// What the allocation needs to know of one country, worked out once: holdings are integers,
// so "combined < capacity" is "combined <= largest_with_room", "combined > capacity" is
// "combined > floor", and the rounding of capacity - other is floor - other plus what the
// capacity's fraction adds. The cycle then stays in integer arithmetic.
struct Country {
    // Capacities beyond this compare with any 32-bit holding as the bound does; clamping to it
    // keeps the integer arithmetic in range.
    static constexpr double beyond_holdings = 0x1p40;

    std::int64_t largest_with_room = 0; // the largest integer strictly below the capacity
    std::int64_t floor = 0;
    // floor, but no more than the largest 32-bit integer: a combined holding plus invest up to
    // it neither wraps nor passes the capacity.
    std::int64_t far_limit = 0;
    enum class Fraction : std::uint8_t { below_half, half, above_half } fraction = Fraction::below_half;

    Country() = default;
    explicit Country(double capacity)
    {
        if (!(capacity > -beyond_holdings)) { // NaN too: no holding is below it
            floor = largest_with_room = static_cast<std::int64_t>(-beyond_holdings);
        } else if (capacity >= beyond_holdings) {
            floor = largest_with_room = static_cast<std::int64_t>(beyond_holdings);
        } else {
            // Truncation then a correction is exact here and avoids a slow floor.
            const auto truncated = static_cast<std::int64_t>(capacity);
            floor = static_cast<double>(truncated) > capacity ? truncated - 1 : truncated;
            const double whole = static_cast<double>(floor);
            largest_with_room = whole == capacity ? floor - 1 : floor;
            // whole + 0.5 is exact for these magnitudes, so the comparisons see a tie exactly.
            const double half = whole + 0.5;
            fraction = capacity < half ? Fraction::below_half
                       : capacity == half ? Fraction::half
                                          : Fraction::above_half;
        }
        far_limit = std::min(floor, int32_max);
    }

    // The rounding, ties to even, of capacity - other; only asked where capacity - other is
    // below 2^33.
    std::int64_t rounded_room(std::int32_t other) const
    {
        const std::int64_t base = floor - other;
        if (fraction == Fraction::above_half || (fraction == Fraction::half && (base & 1) != 0))
            return base + 1;
        return base;
    }
};

} // namespace

std::int32_t allocation_target(const GameState& state)
{
    std::int32_t running = 0;
    // The same total without wrapping: the roundings add the same amounts, since wrapping
    // changes the running value by multiples of 2^32, which keep its parity.
    __int128 unwrapped = 0;
    for (int i = 1; i <= countries; ++i) {
        const std::int64_t rounded = round_integer_sum(running, state.country_capacity[i]);
        unwrapped += static_cast<__int128>(rounded) - running;
        running = wrapped(rounded);
    }
    // A step may add invest beyond the target before the total is tested.
    if (unwrapped > int32_max - state.invest || unwrapped < int32_min)
        throw GameError(std::string(messages::capacities_beyond_limits));
    return running;
}

AllocationEnd run_initial_allocation(GameState& state, std::int32_t target, RandomGenerator& generator,
                                     std::int64_t cycle_bound)
{
    using Row = OneBased<std::int32_t, countries>;
    Row& h1 = state.country_estimated[1];
    Row& h2 = state.country_estimated[2];
    const std::int32_t invest = state.invest;
    // Everything the cycle touches lives in locals, so that it stays in registers.
    OneBased<Country, countries> country{};
    std::uint64_t room = 0;  // countries with room, bit i-1 for country i
    std::uint64_t live = 0;  // countries with room where some player's step would change a holding
    std::uint32_t total = 0; // the sum of all holdings, modulo 2^32
    RandomGenerator draws = generator;
    int mouse = state.country_mouse;

    auto bit = [](int c) { return std::uint64_t{1} << (c - 1); };
    // The holding after a step: invest more, topped back to the rounded room when over capacity.
    auto stepped = [invest](std::int32_t mine, std::int32_t other, const Country& at) {
        const std::int32_t grown = wrapped(std::int64_t{mine} + invest);
        return wrapped(std::int64_t{grown} + other) > at.floor ? wrapped(at.rounded_room(other)) : grown;
    };
    auto refresh = [&](int c) {
        const std::int32_t a = h1[c];
        const std::int32_t b = h2[c];
        const bool has_room = wrapped(std::int64_t{a} + b) <= country[c].largest_with_room;
        const bool can_change = has_room && (stepped(a, b, country[c]) != a || stepped(b, a, country[c]) != b);
        room = has_room ? room | bit(c) : room & ~bit(c);
        live = can_change ? live | bit(c) : live & ~bit(c);
    };
    // One player's step: draw a country, move on to the first with room, grow the holding there.
    auto step = [&](Row& mine, const Row& other) {
        const int drawn = draws.draw_country();
        if (room == 0) {
            mouse = drawn;
            return false; // the search would go round the 50 countries for ever
        }
        const std::uint64_t from_drawn = room >> (drawn - 1);
        const int c = from_drawn != 0 ? drawn + std::countr_zero(from_drawn) : 1 + std::countr_zero(room);
        mouse = c;
        const std::int32_t before = mine[c];
        const Country& at = country[c];
        const std::int32_t combined = wrapped(std::int64_t{before} + invest + other[c]);
        // Late in the allocation most landings are on countries that keep room but are topped
        // up for both players: they take the step and change nothing. Far from capacity a
        // step grows the holding and leaves the country with room and live, so its bits stand.
        // Both go without a branch of their own, since landings of the two kinds alternate at
        // random; only a live country near its capacity takes the full rules.
        const bool is_live = (live & bit(c)) != 0;
        const bool far = std::int64_t{combined} + invest <= at.far_limit;
        if (is_live & !far) {
            const std::int32_t after = stepped(before, other[c], at);
            mine[c] = after;
            total += static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before);
            refresh(c);
            return true;
        }
        const std::int32_t added = is_live ? invest : 0;
        mine[c] = wrapped(std::int64_t{before} + added);
        total += static_cast<std::uint32_t>(added);
        return true;
    };
    auto allocate = [&] {
        if (static_cast<std::int32_t>(total) < target && live == 0)
            return AllocationEnd::nothing_can_change;
        for (std::int64_t cycle = 1;; ++cycle) {
            if (!step(h1, h2) || !step(h2, h1))
                return AllocationEnd::no_room_left;
            if (static_cast<std::int32_t>(total) >= target)
                return AllocationEnd::target_reached;
            // The test can only hold later if some holding can still change.
            if (live == 0)
                return AllocationEnd::nothing_can_change;
            if (cycle == cycle_bound)
                return AllocationEnd::cycle_bound_reached;
        }
    };

    for (int i = 1; i <= countries; ++i) {
        country[i] = Country(state.country_capacity[i]);
        total += static_cast<std::uint32_t>(h1[i]) + static_cast<std::uint32_t>(h2[i]);
        refresh(i);
    }
    const AllocationEnd end = allocate();
    generator = draws;
    state.country_mouse = mouse;
    return end;
}

} // namespace quorvane
