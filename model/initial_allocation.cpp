// SPDX-License-Identifier: MIT
#include "initial_allocation.h"

#include "extended_math.h"
#include "game_error.h"
#include "messages.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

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

    // The rounding, ties to even, of capacity - other: worked out branch-free on every step,
    // and taken only by a step that goes over the capacity.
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
    Row h1{};
    Row h2{};
    // Landings each country can still take as a plain step of invest before the full rules
    // must look at it again, and what such a landing adds: counted down rather than tested
    // against the capacity, so that a landing costs no compare that waits on the holdings.
    Row plain_left{};
    Row plain_adds{};
    // Where the search for each drawn country stops: kept up to date as countries lose room,
    // so that a draw finds its country with one load instead of a walk or a rotation.
    std::array<std::uint8_t, countries> landing{};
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
    // What is left of c's plain span: a live country takes a landing as a plain step of invest,
    // and stays live and with room, while its combined holding after the landing stays below
    // its floor and within 32 bits. Each such landing takes invest off; one that would leave
    // less than 0 goes to the full rules. The span may fall short, never over. A country that
    // is not live takes nothing off and adds nothing.
    auto count_plain = [&](int c) {
        if (((live >> c) & 1) == 0) {
            plain_adds[c] = 0;
            plain_left[c] = 0;
            return;
        }
        plain_adds[c] = invest;
        const std::int64_t combined = wrapped(std::int64_t{h1[c]} + h2[c]);
        const std::int64_t left = std::min(country[c].floor - 1, int32_max) - combined;
        plain_left[c] = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, -1, int32_max));
    };
    // Points the draws that stopped at c, which has lost room, to the next country with room.
    auto lose_room = [&](int c) {
        if (room == 0)
            return;
        const std::uint8_t next = landing[c + 1 == countries ? 0 : c + 1];
        for (int d = c; landing[d] == c; d = d == 0 ? countries - 1 : d - 1)
            landing[d] = next;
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
    // A landing the counts did not cover, under the full rules; then the counts again.
    auto full_step = [&](Row& mine, const Row& other, int c) {
        const std::int32_t before = mine[c];
        const std::int32_t after = stepped(before, other[c], country[c]);
        mine[c] = after;
        total += static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before);
        const std::uint64_t had_room = room;
        refresh(c);
        if (room != had_room)
            lose_room(c);
        count_plain(c);
    };
    // One player's step: draw a country, go to where its search stops, grow the holding there.
    // Only a landing past its country's count, rare, branches off.
    auto step = [&](Row& mine, const Row& other) {
        const int c = landing[draws.draw_country() - 1];
        mouse = c;
        const std::int32_t added = plain_adds[c];
        if ((plain_left[c] -= added) < 0) [[unlikely]] {
            full_step(mine, other, c);
            return;
        }
        mine[c] = static_cast<std::int32_t>(static_cast<std::uint32_t>(mine[c]) + static_cast<std::uint32_t>(added));
        total += static_cast<std::uint32_t>(added);
    };
    // A step adds at most invest to the total, and holdings never fall, so a cycle that begins
    // with the total at most 2^31 - 1 - 2 invest cannot pass 2^31 - 1: only cycles that begin
    // above it test each step before taking it. The fast cycles test one bound for both.
    const std::int64_t careful_from = int32_max - 2 * std::int64_t{invest} + 1;
    const auto fast_until =
        static_cast<std::int32_t>(std::max(std::min<std::int64_t>(target, careful_from), int32_min));
    // Cycles from the given one until an end, or until one begins where a step could pass
    // 2^31 - 1 (empty).
    auto fast_cycles = [&](std::int64_t& next_cycle) -> std::optional<AllocationEnd> {
        for (std::int64_t cycle = next_cycle;; ++cycle) {
            step(h1, h2);
            if (room == 0) [[unlikely]] {
                mouse = draws.draw_country() - 1;
                return AllocationEnd::no_room_left;
            }
            step(h2, h1);
            if (static_cast<std::int32_t>(total) >= fast_until) [[unlikely]] {
                if (static_cast<std::int32_t>(total) >= target)
                    return AllocationEnd::target_reached;
                if (live != 0 && cycle != cycle_bound) {
                    next_cycle = cycle + 1;
                    return std::nullopt;
                }
            }
            // The test can only hold later if some holding can still change.
            if (live == 0)
                return AllocationEnd::nothing_can_change;
            if (cycle == cycle_bound)
                return AllocationEnd::cycle_bound_reached;
        }
    };
    // The cycles from the given one, each step tested first; empty when a step is refused since
    // it would carry a holding, a combined holding or the total past 2^31 - 1. Few and rare,
    // they follow the rules as written on the holdings alone, leaving the fast cycles' tables
    // aside, so as not to crowd the fast cycles.
    auto careful_cycles = [&](std::int64_t cycle) -> std::optional<AllocationEnd> {
        enum class Step { taken, refused, no_room };
        auto has_room = [&](int c) { return std::int64_t{h1[c]} + h2[c] <= country[c].largest_with_room; };
        auto careful_step = [&](Row& mine, const Row& other) {
            const int drawn = draws.draw_country() - 1;
            int c = drawn;
            while (!has_room(c)) {
                c = c + 1 == countries ? 0 : c + 1;
                if (c == drawn) {
                    mouse = drawn;
                    return Step::no_room;
                }
            }
            mouse = c;
            // The holding is at most the combined one, which is at most the total.
            if (std::int64_t{mine[c]} + other[c] + invest > int32_max)
                return Step::refused;
            const std::int32_t after = stepped(mine[c], other[c], country[c]);
            if (std::int64_t{static_cast<std::int32_t>(total)} - mine[c] + after > int32_max)
                return Step::refused;
            total += static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(mine[c]);
            mine[c] = after;
            return Step::taken;
        };
        auto something_can_change = [&] {
            for (int c = 0; c < countries; ++c) {
                if (has_room(c) &&
                    (stepped(h1[c], h2[c], country[c]) != h1[c] || stepped(h2[c], h1[c], country[c]) != h2[c]))
                    return true;
            }
            return false;
        };
        for (;; ++cycle) {
            for (const bool first : {true, false}) {
                const Step step_taken = first ? careful_step(h1, h2) : careful_step(h2, h1);
                if (step_taken == Step::refused)
                    return std::nullopt;
                if (step_taken == Step::no_room)
                    return AllocationEnd::no_room_left;
            }
            if (static_cast<std::int32_t>(total) >= target)
                return AllocationEnd::target_reached;
            if (!something_can_change())
                return AllocationEnd::nothing_can_change;
            if (cycle == cycle_bound)
                return AllocationEnd::cycle_bound_reached;
        }
    };
    auto allocate = [&]() -> std::optional<AllocationEnd> {
        if (static_cast<std::int32_t>(total) < target && live == 0)
            return AllocationEnd::nothing_can_change;
        // With no room the search would go round the 50 countries for ever. Room is only lost
        // in a full step; after player 2's, no room means nothing is live, which the tests at
        // the end of the cycle see.
        if (room == 0) {
            mouse = draws.draw_country() - 1;
            return AllocationEnd::no_room_left;
        }
        std::int64_t cycle = 1;
        if (static_cast<std::int32_t>(total) < careful_from) {
            if (const std::optional<AllocationEnd> end = fast_cycles(cycle))
                return end;
        }
        return careful_cycles(cycle);
    };

    for (int c = 0; c < countries; ++c) {
        country[c] = Country(state.country_capacity[c + 1]);
        h1[c] = state.country_estimated[1][c + 1];
        h2[c] = state.country_estimated[2][c + 1];
        total += static_cast<std::uint32_t>(h1[c]) + static_cast<std::uint32_t>(h2[c]);
        refresh(c);
    }
    int next_with_room = 0;
    for (int d = 2 * countries - 1; d >= 0; --d) {
        const int c = d % countries;
        if (((room >> c) & 1) != 0)
            next_with_room = c;
        if (d < countries)
            landing[d] = static_cast<std::uint8_t>(next_with_room);
    }
    for (int c = 0; c < countries; ++c)
        count_plain(c);
    const std::optional<AllocationEnd> end = allocate();
    for (int c = 0; c < countries; ++c) {
        state.country_estimated[1][c + 1] = h1[c];
        state.country_estimated[2][c + 1] = h2[c];
    }
    generator = draws;
    state.country_mouse = mouse + 1;
    if (!end)
        throw GameError(std::string(messages::capacities_beyond_limits));
    return *end;
}

} // namespace quorvane
