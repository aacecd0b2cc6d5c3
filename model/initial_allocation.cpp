// SPDX-License-Identifier: MIT
#include "initial_allocation.h"

#include "extended_math.h"
#include "game_error.h"
#include "messages.h"

#include <bit>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();

[[noreturn]] void beyond_limits()
{
    throw GameError(std::string(messages::capacities_beyond_limits));
}

std::int64_t truncated_floor(double value)
{
    const auto truncated = static_cast<std::int64_t>(value);
    return static_cast<double>(truncated) > value ? truncated - 1 : truncated;
}

// What the allocation needs to know of one country, worked out once: holdings are integers,
// so "combined < capacity" is "combined <= largest_with_room", "combined > capacity" is
// "combined > floor", and the rounding of capacity - other is floor - other plus what the
// capacity's fraction adds. The cycle then stays in integer arithmetic.
struct Country {
    std::int64_t largest_with_room = 0; // the largest integer strictly below the capacity
    std::int64_t floor = 0;
    enum class Fraction : std::uint8_t { below_half, half, above_half } fraction = Fraction::below_half;

    Country() = default;
    explicit Country(double capacity)
    {
        // Truncation then a correction is exact for doubles and avoids a slow x87 floor.
        constexpr double int64_range = 9.2e18;
        const long double whole = capacity > -int64_range && capacity < int64_range
                                      ? static_cast<long double>(truncated_floor(capacity))
                                      : std::floor(static_cast<long double>(capacity));
        floor = static_cast<std::int64_t>(whole);
        largest_with_room = whole == capacity ? floor - 1 : floor;
        const long double part = capacity - whole;
        fraction = part < 0.5L ? Fraction::below_half : part == 0.5L ? Fraction::half : Fraction::above_half;
    }

    // The rounding, ties to even, of capacity - other.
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
    std::int64_t running = 0;
    long double positive_capacities = 0;
    for (int i = 1; i <= countries; ++i) {
        const double capacity = state.country_capacity[i];
        running = round_to_int64(static_cast<long double>(running) + capacity);
        if (running < int32_min || running > int32_max)
            beyond_limits();
        if (capacity > 0)
            positive_capacities += capacity;
    }
    // Holdings, their total and the target are counted in 32 bits; a step may add invest
    // beyond the target before the total is tested.
    const std::int64_t limit = int32_max - state.invest;
    if (running > limit || positive_capacities > static_cast<long double>(limit))
        beyond_limits();
    return static_cast<std::int32_t>(running);
}

AllocationEnd run_initial_allocation(GameState& state, std::int32_t target, RandomGenerator& generator)
{
    using Row = OneBased<std::int32_t, countries>;
    Row& h1 = state.country_estimated[1];
    Row& h2 = state.country_estimated[2];
    const std::int32_t invest = state.invest;
    // Everything the cycle touches lives in locals, so that it stays in registers.
    OneBased<Country, countries> country{};
    std::uint64_t room = 0; // countries with room, bit i-1 for country i
    std::uint64_t live = 0; // countries with room where some player's step would change a holding
    std::int64_t total = 0;
    RandomGenerator draws = generator;
    int mouse = state.country_mouse;

    auto bit = [](int c) { return std::uint64_t{1} << (c - 1); };
    // The holding after a step: invest more, topped back to the rounded room when over capacity.
    auto stepped = [invest](std::int32_t mine, std::int32_t other, const Country& at) {
        const std::int64_t grown = std::int64_t{mine} + invest;
        return static_cast<std::int32_t>(grown + other <= at.floor ? grown : at.rounded_room(other));
    };
    auto refresh = [&](int c) {
        const std::int32_t a = h1[c];
        const std::int32_t b = h2[c];
        const bool has_room = std::int64_t{a} + b <= country[c].largest_with_room;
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
        // A country that keeps room but is topped up for both players takes the step and
        // changes nothing; late in the allocation most landings are such.
        if ((live & bit(c)) == 0)
            return true;
        const std::int32_t before = mine[c];
        const std::int32_t beside = other[c];
        const Country& at = country[c];
        const std::int64_t grown = std::int64_t{before} + invest;
        // Far from capacity the country keeps room and both players' next steps still grow
        // it; holdings only grow, so its bits are already set.
        if (grown + beside + invest <= at.floor) {
            mine[c] = static_cast<std::int32_t>(grown);
            total += invest;
            return true;
        }
        const std::int32_t after = stepped(before, beside, at);
        mine[c] = after;
        total += after - before;
        refresh(c);
        return true;
    };
    auto allocate = [&] {
        if (total < target && live == 0)
            return AllocationEnd::nothing_can_change;
        for (;;) {
            if (!step(h1, h2) || !step(h2, h1))
                return AllocationEnd::no_room_left;
            if (total >= target)
                return AllocationEnd::target_reached;
            // The test can only hold later if some holding can still change.
            if (live == 0)
                return AllocationEnd::nothing_can_change;
        }
    };

    for (int i = 1; i <= countries; ++i) {
        country[i] = Country(state.country_capacity[i]);
        total += std::int64_t{h1[i]} + h2[i];
        refresh(i);
    }
    const AllocationEnd end = allocate();
    generator = draws;
    state.country_mouse = mouse;
    return end;
}

} // namespace quorvane
