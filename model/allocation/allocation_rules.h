// SPDX-License-Identifier: MIT
// The initial allocation as its rules read: cycles of two draws, each a search for room and a
// step of invest, until the total reaches the target.
#pragma once

#include "allocation/initial_allocation.h"
#include "game_error.h"
#include "game_state.h"
#include "messages.h"
#include "random_generator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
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

// The tables of an allocation, countries indexed from 0. They live apart from its running
// values, so that those make an object of plain scalars, which the compiler keeps in registers
// through the cycles: beside arrays indexed by a variable, they would go to memory at each step.
struct AllocationTables {
    using Row = std::array<std::int32_t, countries>;
    std::array<Capacity, countries> capacity{};
    std::array<Row, 2> held{}; // player 1's holdings, then player 2's
    // Where the search from each drawn country stops, changed only when a country loses room.
    std::array<int, countries> landing{};
    // What a landing in each country adds, invest or nothing, and how much more it may add
    // before a landing there must be taken by the rules in full: see count_plain.
    Row plain_adds{};
    Row plain_left{};
};

// What faster ways of taking many cycles at once read of an allocation.
struct AllocationView {
    std::array<int, countries> landing{};                      // where the search from each drawn country stops
    std::array<std::int64_t, countries> plain_landings_left{}; // of each live country, 0 elsewhere
    std::uint64_t room = 0;                                    // bit c for country c
    std::uint64_t live = 0;                                    // countries with room where some step changes a holding
    std::int64_t total = 0;
    std::int32_t target = 0;
    std::int32_t invest = 0;
    std::int64_t cycles_left = 0;
    RandomGenerator draws{0};
};

// A run of cycles whose landings are all plain steps of invest: landed[p][c] of player p + 1's
// in each live country c, `last` the country of the last landing, `after` the generator past them.
struct PlainRun {
    std::int64_t cycles = 0;
    std::array<std::array<std::int64_t, countries>, 2> landed{};
    int last = 0;
    RandomGenerator after{0};
};

// One allocation, cycle by cycle. Its work per step is constant: the landing table takes the
// place of the search, a running total the place of the sum of all holdings, and a step away
// from its country's capacity, which adds invest or nothing as it always has there, is taken
// as such; only steps near a capacity are taken by the rules in full.
class AllocationByTheRules {
public:
    using Row = AllocationTables::Row;

    static constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

    // Starts from the state's holdings, capacities, invest and country_mouse, and the
    // generator as it stands; both are written back by store(), or before a refused step raises.
    AllocationByTheRules(AllocationTables& tables, GameState& state, std::int32_t target, RandomGenerator& generator,
                         std::int64_t cycle_bound)
        : state_(state), generator_(generator), capacity_(tables.capacity), held_(tables.held),
          landing_(tables.landing), plain_adds_(tables.plain_adds), plain_left_(tables.plain_left), draws_(generator),
          invest_(state.invest), target_(target), cycle_bound_(cycle_bound), mouse_(state.country_mouse - 1)
    {
        for (int c = 0; c < countries; ++c) {
            capacity_[at(c)] = Capacity(state.country_capacity[c + 1]);
            held_[0][at(c)] = state.country_estimated[1][c + 1];
            held_[1][at(c)] = state.country_estimated[2][c + 1];
            total_ += std::int64_t{held_[0][at(c)]} + held_[1][at(c)];
            set_room_and_live(c);
        }
        point_landings_at_room();
        for (int c = 0; c < countries; ++c)
            count_plain(c);
    }

    // The cycles one after the other to the allocation's end.
    [[gnu::always_inline]] AllocationEnd run()
    {
        while (!cycle()) {
        }
        store();
        return end_;
    }

    // One cycle, with the game's ends for data on which the rules would never end: a cycle that
    // begins below the target where no step can change a holding, and a search that finds no
    // room in the 50 countries. True if the allocation ends here, as end() then says.
    [[gnu::always_inline]] bool cycle()
    {
        if (live_ == 0 && total_ < target_)
            return ends(AllocationEnd::nothing_can_change);
        if (cycles_ == cycle_bound_)
            return ends(AllocationEnd::cycle_bound_reached);
        // Two steps add at most 2 invest: up to this total no step of the cycle can pass
        // 2^31 - 1, beyond it every step is taken in full, which tests the limits.
        if (total_ > int32_max - 2 * std::int64_t{invest_} && !near_the_limit_) [[unlikely]] {
            near_the_limit_ = true;
            for (int c = 0; c < countries; ++c)
                count_plain(c);
        }
        if (!step(0) || !step(1))
            return ends(AllocationEnd::no_room_left);
        ++cycles_;
        return total_ >= target_ && ends(AllocationEnd::target_reached);
    }

    AllocationEnd end() const { return end_; }

    // The holdings, the selected country and the generator as the cycles left them.
    [[gnu::always_inline]] void store() const
    {
        for (int c = 0; c < countries; ++c) {
            state_.country_estimated[1][c + 1] = held_[0][at(c)];
            state_.country_estimated[2][c + 1] = held_[1][at(c)];
        }
        state_.country_mouse = mouse_ + 1;
        generator_ = draws_;
    }

    // What a faster way of taking many cycles at once reads, as a copy: the allocation's own
    // address then stays in the function that runs it, and its running values in registers.
    [[gnu::always_inline]] AllocationView view() const
    {
        AllocationView view;
        for (int c = 0; c < countries; ++c) {
            view.landing[at(c)] = landing_[at(c)];
            if (((live_ >> c) & 1) != 0)
                view.plain_landings_left[at(c)] = plain_landings_left(c);
        }
        view.room = room_;
        view.live = live_;
        view.total = total_;
        view.target = target_;
        view.invest = invest_;
        view.cycles_left = cycle_bound_ - cycles_;
        view.draws = draws_;
        return view;
    }

    // How many steps in live countries were taken by the rules in full, which shortens what
    // AllocationView::plain_landings_left says.
    std::uint64_t full_steps_in_live_countries() const { return live_full_steps_; }

    // Takes a run of cycles whose landings are all plain steps, counted elsewhere; none of them
    // brings the total to the target.
    [[gnu::always_inline]] void take_plain_cycles(const PlainRun& run)
    {
        for (std::uint64_t left = live_; left != 0; left &= left - 1) {
            const int c = std::countr_zero(left);
            for (int p = 0; p < 2; ++p) {
                const std::int64_t added = run.landed[at(p)][at(c)] * invest_;
                held_[at(p)][at(c)] = static_cast<std::int32_t>(held_[at(p)][at(c)] + added);
                plain_left_[at(c)] = static_cast<std::int32_t>(plain_left_[at(c)] - added);
                total_ += added;
            }
        }
        cycles_ += run.cycles;
        mouse_ = run.last;
        draws_ = run.after;
    }

private:
    bool ends(AllocationEnd end)
    {
        end_ = end;
        return true;
    }

    // Arrays are indexed by std::size_t, countries and players by int.
    static constexpr std::size_t at(int index) { return static_cast<std::size_t>(index); }

    // How many more landings live country c takes as plain steps.
    std::int64_t plain_landings_left(int c) const { return std::max(plain_left_[at(c)], 0) / invest_; }

    // One player's step: a draw, the search for room from the drawn country on, and invest more
    // in the country where it stops, topped back to the rounding of the room when that goes
    // over the capacity. False when no country has room.
    [[gnu::always_inline]] bool step(int player)
    {
        const int drawn = draws_.draw_country() - 1;
        const int c = landing_[at(drawn)];
        mouse_ = c;
        const std::int32_t adds = plain_adds_[at(c)];
        // With no room left, every landing goes here too (see count_plain).
        if ((plain_left_[at(c)] -= adds) < 0) [[unlikely]] {
            if (room_ == 0) {
                mouse_ = drawn; // where the search that would go round for ever starts
                return false;
            }
            full_step(player, c);
            return true;
        }
        held_[at(player)][at(c)] += adds;
        total_ += adds;
        return true;
    }

    // A step by the rules in full, then what it changed: c's room and life, the landings if c
    // lost room, and its plain steps.
    [[gnu::always_inline]] void full_step(int player, int c)
    {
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
        if (((live_ >> c) & 1) != 0)
            ++live_full_steps_;
        const std::uint64_t room_before = room_;
        set_room_and_live(c);
        if (room_ != room_before)
            point_landings_past(c);
        count_plain(c);
    }

    // What c's next landings add while they are plain: in a live country, invest, as long as the
    // combined holding after the landing stays below its capacity's floor, which leaves c live
    // with room: that is what plain_left counts down, and a landing that would take it below 0
    // goes to the rules in full. In a country that is not live, nothing, for ever. The count
    // may fall short, never over.
    [[gnu::always_inline]] void count_plain(int c)
    {
        if (near_the_limit_ || room_ == 0) {
            plain_adds_[at(c)] = 0;
            plain_left_[at(c)] = -1;
            return;
        }
        if (((live_ >> c) & 1) == 0) {
            plain_adds_[at(c)] = 0;
            plain_left_[at(c)] = std::numeric_limits<std::int32_t>::max();
            return;
        }
        plain_adds_[at(c)] = invest_;
        const std::int64_t combined = std::int64_t{held_[0][at(c)]} + held_[1][at(c)];
        plain_left_[at(c)] = static_cast<std::int32_t>(std::min(capacity_[at(c)].floor - 1 - combined, int32_max));
    }

    // A step that would carry a holding, a combined holding or the total past 2^31 - 1 is not
    // taken: the allocation stops before it with the beyond-limits failure.
    [[noreturn, gnu::always_inline]] void refuse() const
    {
        store();
        throw GameError(std::string(messages::capacities_beyond_limits));
    }

    // The holding after a step of `mine` beside `other`, for the tests of life, with every sum
    // wrapped into 32 bits as the rules' sums are: near 2^31 - 1 a step's test of life may
    // differ from the step that the limits would refuse.
    [[gnu::always_inline]] std::int32_t stepped(std::int32_t mine, std::int32_t other, const Capacity& capacity) const
    {
        const std::int32_t grown = wrapped(std::int64_t{mine} + invest_);
        return wrapped(std::int64_t{grown} + other) > capacity.floor ? wrapped(capacity.rounded_room(other)) : grown;
    }
    static constexpr std::int32_t wrapped(std::int64_t value)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    // Sets c's bits in room_ and live_ from its holdings as they stand.
    [[gnu::always_inline]] void set_room_and_live(int c)
    {
        const std::int32_t a = held_[0][at(c)];
        const std::int32_t b = held_[1][at(c)];
        const Capacity& capacity = capacity_[at(c)];
        const bool has_room = std::int64_t{a} + b <= capacity.largest_with_room;
        const unsigned changes =
            static_cast<unsigned>(stepped(a, b, capacity) != a) | static_cast<unsigned>(stepped(b, a, capacity) != b);
        const bool is_live = has_room && changes != 0;
        const std::uint64_t bit = std::uint64_t{1} << c;
        room_ = has_room ? room_ | bit : room_ & ~bit;
        live_ = is_live ? live_ | bit : live_ & ~bit;
    }

    // Each drawn country to the first country with room from it on, wrapping after the last:
    // the lowest bit of the room turned round to start at the drawn country.
    [[gnu::always_inline]] void point_landings_at_room()
    {
        constexpr std::uint64_t all = (std::uint64_t{1} << countries) - 1;
        for (int d = 0; d < countries; ++d) {
            const std::uint64_t from_d = ((room_ >> d) | (room_ << (countries - d))) & all;
            // With no room anywhere, a country whose steps all go to the rules in full.
            const int next = from_d == 0 ? 0 : d + std::countr_zero(from_d);
            landing_[at(d)] = next >= countries ? next - countries : next;
        }
    }

    // After c, which had room, lost it: the drawn countries whose search stopped there now go
    // on to where the search from the next country stops.
    [[gnu::always_inline]] void point_landings_past(int c)
    {
        const int next = landing_[at((c + 1) % countries)];
        for (int& landing : landing_)
            landing = landing == c ? next : landing;
    }

    GameState& state_;
    RandomGenerator& generator_;
    std::array<Capacity, countries>& capacity_;
    std::array<Row, 2>& held_;
    std::array<int, countries>& landing_;
    Row& plain_adds_;
    Row& plain_left_;
    RandomGenerator draws_;
    const std::int32_t invest_;
    const std::int32_t target_;
    const std::int64_t cycle_bound_;
    std::int64_t cycles_ = 0;
    std::int64_t total_ = 0; // never past 2^31 - 1: a step that would pass it is refused
    int mouse_;
    std::uint64_t room_ = 0;
    std::uint64_t live_ = 0;
    std::uint64_t live_full_steps_ = 0;
    bool near_the_limit_ = false;
    AllocationEnd end_ = AllocationEnd::target_reached;
};

} // namespace quorvane
