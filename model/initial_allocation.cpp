// SPDX-License-Identifier: MIT
#include "initial_allocation.h"

#include "extended_math.h"
#include "game_error.h"
#include "messages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace quorvane {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();

// Every 32-bit sum of the allocation wraps, as 32-bit integers do.
constexpr std::int32_t wrapped(std::int64_t value) { return static_cast<std::int32_t>(value); }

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
    // What the fraction adds to floor - other when rounding: 1 above one half, the parity of
    // floor - other at one half, nothing below.
    std::int64_t up_always = 0;
    std::int64_t up_if_odd = 0;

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
            up_always = capacity > half ? 1 : 0;
            up_if_odd = capacity == half ? 1 : 0;
        }
    }

    // floor, but no more than the largest 32-bit integer: a combined holding plus invest up to
    // it neither wraps nor passes the capacity.
    std::int64_t far_limit() const { return std::min(floor, int32_max); }

    // The rounding, ties to even, of capacity - other; only asked where capacity - other is
    // below 2^33.
    std::int64_t rounded_room(std::int32_t other) const
    {
        const std::int64_t base = floor - other;
        return base + (up_always | (up_if_odd & base));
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
    using Row = std::array<std::int32_t, countries>;
    const std::int32_t invest = state.invest;
    // Everything the cycle touches lives in locals indexed from 0, so that it stays in
    // registers and the first cache level; the holdings go back to the state at the end.
    std::array<Country, countries> country{};
    std::array<std::int64_t, countries> far_limit{};
    Row h1{};
    Row h2{};
    std::uint64_t room = 0;  // countries with room, bit c for country c + 1
    std::uint64_t live = 0;  // countries with room where some player's step would change a holding
    std::uint32_t total = 0; // the sum of all holdings, modulo 2^32
    RandomGenerator draws = generator;
    int mouse = state.country_mouse - 1;

    // The holding after a step: invest more, topped back to the rounded room when over capacity.
    auto stepped = [invest](std::int32_t mine, std::int32_t other, const Country& at) {
        const std::int32_t grown = wrapped(std::int64_t{mine} + invest);
        const std::int32_t topped = wrapped(at.rounded_room(other));
        return wrapped(std::int64_t{grown} + other) > at.floor ? topped : grown;
    };
    // Without branches: a country's last steps come at random among the others.
    auto refresh = [&](int c) {
        const std::int32_t a = h1[c];
        const std::int32_t b = h2[c];
        const Country& at = country[c];
        const std::uint64_t has_room = wrapped(std::int64_t{a} + b) <= at.largest_with_room ? 1 : 0;
        const std::uint64_t changes = (stepped(a, b, at) != a ? 1 : 0) | (stepped(b, a, at) != b ? 1 : 0);
        const std::uint64_t bit = std::uint64_t{1} << c;
        room = (room & ~bit) | (bit & (0 - has_room));
        live = (live & ~bit) | (bit & (0 - (has_room & changes)));
    };
    // One player's step: draw a country, move on to the first with room, grow the holding there.
    auto step = [&](Row& mine, const Row& other) {
        const int drawn = draws.draw_country() - 1;
        if (room == 0) {
            mouse = drawn;
            return false; // the search would go round the 50 countries for ever
        }
        // The countries with room rotated so that the drawn one is bit 0 and country 1 follows
        // country 50: the first set bit is where the search stops, found without walking.
        const std::uint64_t from_drawn = (room >> drawn) | (room << (countries - drawn));
        const int reached = drawn + std::countr_zero(from_drawn);
        const int c = reached >= countries ? reached - countries : reached;
        mouse = c;
        const std::int32_t before = mine[c];
        const std::int64_t next_combined = std::int64_t{wrapped(std::int64_t{before} + invest + other[c])} + invest;
        // Late in the allocation most landings are on countries that keep room but are topped
        // up for both players: they take the step and change nothing. Far from capacity a step
        // grows the holding and leaves the country with room and live, so its bits stand. The
        // two kinds alternate at random, so both go through the same arithmetic: only a live
        // country near its capacity, rare, branches off to the full rules.
        const std::uint64_t is_live = (live >> c) & 1;
        const auto near = static_cast<std::uint64_t>(far_limit[c] - next_combined) >> 63;
        if ((is_live & near) != 0) [[unlikely]] {
            const std::int32_t after = stepped(before, other[c], country[c]);
            mine[c] = after;
            total += static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before);
            refresh(c);
            return true;
        }
        const std::uint32_t added = static_cast<std::uint32_t>(invest) & static_cast<std::uint32_t>(0 - is_live);
        mine[c] = static_cast<std::int32_t>(static_cast<std::uint32_t>(before) + added);
        total += added;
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

    for (int c = 0; c < countries; ++c) {
        country[c] = Country(state.country_capacity[c + 1]);
        far_limit[c] = country[c].far_limit();
        h1[c] = state.country_estimated[1][c + 1];
        h2[c] = state.country_estimated[2][c + 1];
        total += static_cast<std::uint32_t>(h1[c]) + static_cast<std::uint32_t>(h2[c]);
        refresh(c);
    }
    const AllocationEnd end = allocate();
    for (int c = 0; c < countries; ++c) {
        state.country_estimated[1][c + 1] = h1[c];
        state.country_estimated[2][c + 1] = h2[c];
    }
    generator = draws;
    state.country_mouse = mouse + 1;
    return end;
}

} // namespace quorvane
