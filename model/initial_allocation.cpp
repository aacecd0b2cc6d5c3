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

// What the allocation needs to know of one country, worked out once: holdings are integers,
// so "combined < capacity" is "combined <= largest_with_room" and "combined > capacity" is
// "combined > floor", which keeps the cycle in integer arithmetic.
struct Country {
    double capacity = 0;
    std::int64_t largest_with_room = 0; // the largest integer strictly below the capacity
    std::int64_t floor = 0;
};

class Allocation {
public:
    Allocation(GameState& state, RandomGenerator& generator)
        : state_(state), h1_(state.country_estimated[1]), h2_(state.country_estimated[2]),
          invest_(state.invest), generator_(generator)
    {
        for (int i = 1; i <= countries; ++i) {
            const long double capacity = state.country_capacity[i];
            const long double floor = std::floor(capacity);
            country_[i] = {state.country_capacity[i],
                           static_cast<std::int64_t>(floor == capacity ? floor - 1 : floor),
                           static_cast<std::int64_t>(floor)};
            total_ += std::int64_t{h1_[i]} + h2_[i];
            refresh(i);
        }
    }

    AllocationEnd run(std::int32_t target)
    {
        if (total_ < target && live_ == 0)
            return AllocationEnd::nothing_can_change;
        for (;;) {
            if (!step(h1_, h2_))
                return AllocationEnd::no_room_left;
            if (!step(h2_, h1_))
                return AllocationEnd::no_room_left;
            if (total_ >= target)
                return AllocationEnd::target_reached;
            // The test can only hold later if some holding can still change.
            if (live_ == 0)
                return AllocationEnd::nothing_can_change;
        }
    }

private:
    using Row = OneBased<std::int32_t, countries>;

    static std::uint64_t bit(int country) { return std::uint64_t{1} << (country - 1); }

    // One player's step: draw a country, move on to the first with room, grow the holding there.
    bool step(Row& mine, const Row& other)
    {
        const int drawn = generator_.draw_country();
        state_.country_mouse = drawn;
        if (room_ == 0)
            return false; // the search would go round the 50 countries for ever
        const std::uint64_t from_drawn = room_ >> (drawn - 1);
        const int c = from_drawn != 0 ? drawn + std::countr_zero(from_drawn) : 1 + std::countr_zero(room_);
        state_.country_mouse = c;
        const std::int32_t before = mine[c];
        mine[c] = stepped(before, other[c], country_[c]);
        total_ += mine[c] - before;
        refresh(c);
        return true;
    }

    // The holding after a step: invest more, topped back to the rounded room when over capacity.
    std::int32_t stepped(std::int32_t mine, std::int32_t other, const Country& country) const
    {
        const std::int64_t grown = std::int64_t{mine} + invest_;
        if (grown + other <= country.floor)
            return static_cast<std::int32_t>(grown);
        return static_cast<std::int32_t>(round_to_int64(static_cast<long double>(country.capacity) - other));
    }

    void refresh(int c)
    {
        const std::int64_t combined = std::int64_t{h1_[c]} + h2_[c];
        const bool room = combined <= country_[c].largest_with_room;
        const bool live = room && (stepped(h1_[c], h2_[c], country_[c]) != h1_[c] ||
                                   stepped(h2_[c], h1_[c], country_[c]) != h2_[c]);
        room_ = room ? room_ | bit(c) : room_ & ~bit(c);
        live_ = live ? live_ | bit(c) : live_ & ~bit(c);
    }

    GameState& state_;
    Row& h1_;
    Row& h2_;
    const std::int32_t invest_;
    RandomGenerator& generator_;
    OneBased<Country, countries> country_{};
    std::int64_t total_ = 0;
    std::uint64_t room_ = 0; // countries with room, bit i-1 for country i
    std::uint64_t live_ = 0; // countries with room where some player's step would change a holding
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
    return Allocation(state, generator).run(target);
}

} // namespace quorvane
