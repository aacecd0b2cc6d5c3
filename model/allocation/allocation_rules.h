// SPDX-License-Identifier: MIT
// The initial allocation as its rules read: cycles of two draws, each a search for room and a
// step of invest, until the total reaches the target.
#pragma once

#include "allocation/initial_allocation.h"
#include "game_error.h"
#include "game_state.h"
#include "messages.h"
#include "random_generator.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quorvane {

// A country's capacity as the steps compare with it, worked out once: holdings are integers,
// so "combined < capacity" is "combined <= largest_with_room", "combined > capacity" is
// "combined > floor", and the rounding of capacity - other is floor - other plus what the
// capacity's fraction adds. The steps then stay in integer arithmetic.
struct Capacity {
    // Capacities beyond this compare with any 32-bit holding as the bound does; clamping to it
    // keeps the integer arithmetic in range.
    static constexpr double beyond_holdings = 0x1p40;

    std::int64_t largest_with_room = 0; // the largest integer strictly below the capacity
    std::int64_t floor = 0;
    // What the fraction adds to floor - other when rounding: 1 above one half, the parity of
    // floor - other at one half, nothing below.
    std::int64_t up_always = 0;
    std::int64_t up_if_odd = 0;

    Capacity() = default;
    explicit Capacity(double capacity)
    {
        if (!(capacity > -beyond_holdings)) { // NaN too: no holding is below it
            floor = largest_with_room = static_cast<std::int64_t>(-beyond_holdings);
        } else if (capacity >= beyond_holdings) {
            floor = largest_with_room = static_cast<std::int64_t>(beyond_holdings);
        } else {
            // Truncation then a correction is exact at these magnitudes.
            const auto truncated = static_cast<std::int64_t>(capacity);
            floor = static_cast<double>(truncated) > capacity ? truncated - 1 : truncated;
            const double whole = static_cast<double>(floor);
            largest_with_room = whole == capacity ? floor - 1 : floor;
            // whole + 0.5 is exact at these magnitudes, so the comparisons see a tie exactly.
            const double half = whole + 0.5;
            up_always = capacity > half ? 1 : 0;
            up_if_odd = capacity == half ? 1 : 0;
        }
    }

    // The rounding, ties to even, of capacity - other.
    std::int64_t rounded_room(std::int32_t other) const
    {
        const std::int64_t base = floor - other;
        return base + (up_always | (up_if_odd & base));
    }
};

// One allocation, cycle by cycle. Two tables keep each step's work constant: where the search
// from each drawn country stops (the landing table, changed only when a country loses room),
// and the running total of the holdings. Countries are indexed from 0 here.
class AllocationByTheRules {
public:
    using Row = std::array<std::int32_t, countries>;

    static constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

    // Starts from the state's holdings, capacities, invest and country_mouse, and the
    // generator as it stands; both are written back by store(), or before a refused step raises.
    AllocationByTheRules(GameState& state, std::int32_t target, RandomGenerator& generator, std::int64_t cycle_bound)
        : state_(state), generator_(generator), draws_(generator), invest_(state.invest), target_(target),
          cycle_bound_(cycle_bound), mouse_(state.country_mouse - 1)
    {
        for (int c = 0; c < countries; ++c) {
            capacity_[at(c)] = Capacity(state.country_capacity[c + 1]);
            held_[0][at(c)] = state.country_estimated[1][c + 1];
            held_[1][at(c)] = state.country_estimated[2][c + 1];
            total_ += std::int64_t{held_[0][at(c)]} + held_[1][at(c)];
            set_room_and_live(c);
        }
        point_landings_at_room();
    }

    // The cycles one after the other to the allocation's end.
    AllocationEnd run()
    {
        for (;;) {
            if (const std::optional<AllocationEnd> end = cycle()) {
                store();
                return *end;
            }
        }
    }

    // One cycle, with the game's ends for data on which the rules would never end: a cycle that
    // begins below the target where no step can change a holding, and a search that finds no
    // room in the 50 countries. Returns the allocation's end if it ends here.
    std::optional<AllocationEnd> cycle()
    {
        if (total_ < target_ && live_ == 0)
            return AllocationEnd::nothing_can_change;
        if (cycles_ == cycle_bound_)
            return AllocationEnd::cycle_bound_reached;
        if (!step(0) || !step(1))
            return AllocationEnd::no_room_left;
        ++cycles_;
        if (total_ >= target_)
            return AllocationEnd::target_reached;
        return std::nullopt;
    }

    // The holdings, the selected country and the generator as the cycles left them.
    void store() const
    {
        for (int c = 0; c < countries; ++c) {
            state_.country_estimated[1][c + 1] = held_[0][at(c)];
            state_.country_estimated[2][c + 1] = held_[1][at(c)];
        }
        state_.country_mouse = mouse_ + 1;
        generator_ = draws_;
    }

    // What faster ways of taking many cycles at once read.
    std::int32_t invest() const { return invest_; }
    std::int32_t target() const { return target_; }
    std::int64_t total() const { return total_; }
    std::int64_t cycles_left() const { return cycle_bound_ - cycles_; }
    const RandomGenerator& draws() const { return draws_; }
    int landing(int drawn) const { return landing_[at(drawn)]; }
    std::uint64_t room() const { return room_; } // bit c for country c, as for live()
    std::uint64_t live() const { return live_; } // countries with room where some step changes a holding
    // How many times a step in a live country came near its capacity, which shortens what
    // plain_landings_left says.
    std::uint64_t live_steps_near_capacity() const { return live_near_capacity_; }

    // How many more landings live country c takes as plain steps: each adds invest to a holding
    // and leaves c live with room, and far enough from its capacity that the next does as well.
    std::int64_t plain_landings_left(int c) const
    {
        const std::int64_t combined = std::int64_t{held_[0][at(c)]} + held_[1][at(c)];
        const std::int64_t last_start = capacity_[at(c)].floor - 2 * std::int64_t{invest_};
        return combined > last_start ? 0 : (last_start - combined) / invest_ + 1;
    }

    // Takes `cycles` cycles whose landings are all plain steps, counted elsewhere: landed[p][c]
    // of player p + 1's in each live country c, and none that would bring the total to the
    // target; `last` is the country of the last landing and `after` the generator past them.
    void take_plain_cycles(std::int64_t cycles, const std::array<std::array<std::int64_t, countries>, 2>& landed,
                           int last, const RandomGenerator& after)
    {
        for (std::uint64_t left = live_; left != 0; left &= left - 1) {
            const int c = std::countr_zero(left);
            for (int p = 0; p < 2; ++p) {
                const std::int64_t added = landed[at(p)][at(c)] * invest_;
                held_[at(p)][at(c)] = static_cast<std::int32_t>(held_[at(p)][at(c)] + added);
                total_ += added;
            }
        }
        cycles_ += cycles;
        mouse_ = last;
        draws_ = after;
    }

private:
    // Arrays are indexed by std::size_t, countries and players by int.
    static constexpr std::size_t at(int index) { return static_cast<std::size_t>(index); }

    // One player's step: a draw, the search for room from the drawn country on, and invest more
    // in the country where it stops, topped back to the rounding of the room when that goes
    // over the capacity. False when no country has room.
    bool step(int player)
    {
        const int drawn = draws_.draw_country() - 1;
        mouse_ = drawn;
        if (room_ == 0)
            return false;
        const int c = landing_[at(drawn)];
        mouse_ = c;
        std::int32_t& mine = held_[at(player)][at(c)];
        const std::int32_t other = held_[at(1 - player)][at(c)];
        const Capacity& capacity = capacity_[at(c)];
        const std::int64_t grown = std::int64_t{mine} + invest_;
        if (grown + other > int32_max)
            refuse();
        const auto after =
            static_cast<std::int32_t>(grown + other > capacity.floor ? capacity.rounded_room(other) : grown);
        if (total_ - mine + after > int32_max)
            refuse();
        total_ += after - mine;
        mine = after;
        // Away from the capacity, a step of invest by either player stays one: room and life
        // are as they were.
        if (std::int64_t{after} + other + invest_ > capacity.floor) [[unlikely]]
            near_capacity(c);
        return true;
    }

    // A step that would carry a holding, a combined holding or the total past 2^31 - 1 is not
    // taken: the allocation stops before it with the beyond-limits failure.
    [[noreturn]] void refuse() const
    {
        store();
        throw GameError(std::string(messages::capacities_beyond_limits));
    }

    // The holding after a step of `mine` beside `other`, for the tests of life, with every sum
    // wrapped into 32 bits as the rules' sums are: near 2^31 - 1 a step's test of life may
    // differ from the step that the limits would refuse.
    std::int32_t stepped(std::int32_t mine, std::int32_t other, const Capacity& capacity) const
    {
        const std::int32_t grown = wrapped(std::int64_t{mine} + invest_);
        return wrapped(std::int64_t{grown} + other) > capacity.floor ? wrapped(capacity.rounded_room(other)) : grown;
    }
    static constexpr std::int32_t wrapped(std::int64_t value)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    // c's room and life again after a step near its capacity; the landings if it lost room.
    void near_capacity(int c)
    {
        const std::uint64_t room_before = room_;
        if (((live_ >> c) & 1) != 0)
            ++live_near_capacity_;
        set_room_and_live(c);
        if (room_ != room_before)
            point_landings_at_room();
    }

    // Sets c's bits in room_ and live_ from its holdings as they stand.
    void set_room_and_live(int c)
    {
        const std::int32_t a = held_[0][at(c)];
        const std::int32_t b = held_[1][at(c)];
        const Capacity& capacity = capacity_[at(c)];
        const bool has_room = std::int64_t{a} + b <= capacity.largest_with_room;
        const bool is_live = has_room && (stepped(a, b, capacity) != a || stepped(b, a, capacity) != b);
        const std::uint64_t bit = std::uint64_t{1} << c;
        room_ = has_room ? room_ | bit : room_ & ~bit;
        live_ = is_live ? live_ | bit : live_ & ~bit;
    }

    // Each drawn country to the first country with room from it on, wrapping after the last.
    void point_landings_at_room()
    {
        if (room_ == 0)
            return; // never read: the search finds no room
        int next_with_room = std::countr_zero(room_);
        for (int d = countries - 1; d >= 0; --d) {
            if (((room_ >> d) & 1) != 0)
                next_with_room = d;
            landing_[at(d)] = next_with_room;
        }
    }

    GameState& state_;
    RandomGenerator& generator_;
    RandomGenerator draws_;
    const std::int32_t invest_;
    const std::int32_t target_;
    const std::int64_t cycle_bound_;
    std::int64_t cycles_ = 0;
    std::int64_t total_ = 0; // never past 2^31 - 1: a step that would pass it is refused
    int mouse_;
    std::array<Capacity, countries> capacity_{};
    std::array<Row, 2> held_{}; // player 1's holdings, then player 2's
    std::array<int, countries> landing_{};
    std::uint64_t room_ = 0;
    std::uint64_t live_ = 0;
    std::uint64_t live_near_capacity_ = 0;
};

} // namespace quorvane
