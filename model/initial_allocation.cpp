// SPDX-License-Identifier: MIT
#include "initial_allocation.h"

#include "extended_math.h"
#include "game_error.h"
#include "messages.h"
#include "wide_integers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <optional>

namespace quorvane {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();

// Every 32-bit sum of the allocation wraps, as 32-bit integers do.
constexpr std::int32_t wrapped(std::int64_t value) { return static_cast<std::int32_t>(value); }

// A table of the countries indexed 0..49 by the int the cycles compute indices in (drawn
// countries, landings, bit positions), which are never negative.
template <typename T>
struct ByCountry : std::array<T, countries> {
    constexpr T& operator[](int c) { return std::array<T, countries>::operator[](static_cast<std::size_t>(c)); }
    constexpr const T& operator[](int c) const
    {
        return std::array<T, countries>::operator[](static_cast<std::size_t>(c));
    }
};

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

// Where each player's landings of a run of cycles fell, by country (0-based), and the country
// of the run's last landing.
struct LandingCounts {
    ByCountry<std::int64_t> first{};
    ByCountry<std::int64_t> second{};
    int last = 0;
};

constexpr int lanes = 16; // draws made side by side; even lanes for player 1, odd for player 2
// A vector of lanes: the compiler makes each operation on it with the processor's widest
// instructions, or one lane after the other where it has none.
using Lanes = std::uint32_t __attribute__((vector_size(lanes * sizeof(std::uint32_t))));

// RandomGenerator::country_of less one, in 32-bit arithmetic so that it runs on lanes: the
// upper half of seed × 50 from the halves of the seed, exact because the lower half's part
// adds less than one to a whole number before the last shift. (Lanes go by reference: a
// vector passed by value would be passed differently by code built for other processors.)
template <typename Seed>
constexpr void set_drawn_index(const Seed& seed, Seed& index)
{
    const Seed upper = (seed >> 16) * countries;
    const Seed lower = ((seed & 0xFFFFu) * countries) >> 16;
    index = (upper + lower) >> 16;
}

constexpr std::uint32_t drawn_index(std::uint32_t seed)
{
    std::uint32_t index = 0;
    set_drawn_index(seed, index);
    return index;
}
static_assert(drawn_index(0xFFFFFFFFu) == 49 && drawn_index(0x051EB851u) == 0 && drawn_index(0x051EB852u) == 1);

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Where the processor has them, eight lanes' multiplications in one instruction; without
// them the multiplications become chains of shifts.
#define QUORVANE_WIDE_LANES __attribute__((target_clones("avx2", "default")))
#else
#define QUORVANE_WIDE_LANES
#endif

// Makes the draws of `cycles` cycles (>= 1) and counts where they land through `landing`, for
// a run in which no landing changes the landing table. The draws are made in lanes, each
// moved on by a jump of as many draws as there are lanes, so that the multiplications do not
// wait on one another as one chain does; each lane counts the drawn indices into its own
// row, mapped to countries once at the end.
QUORVANE_WIDE_LANES
LandingCounts count_landings(RandomGenerator& draws, std::int64_t cycles, const ByCountry<std::uint8_t>& landing)
{
    constexpr int blocks_a_batch = 16; // drawn into a buffer, then counted
    constexpr RandomGenerator::Jump by_lanes = RandomGenerator::jump_of(lanes);
    Lanes seed{};
    RandomGenerator lane_start = draws;
    for (std::size_t lane = 0; lane < std::size_t{lanes}; ++lane) {
        lane_start.draw_country();
        seed[lane] = lane_start.seed();
    }
    std::array<ByCountry<std::uint32_t>, lanes> drawn_by_lane{};
    std::array<Lanes, blocks_a_batch> drawn{};
    const std::int64_t blocks = cycles / (lanes / 2);
    for (std::int64_t block = 0; block < blocks; block += blocks_a_batch) {
        const auto batch = static_cast<std::size_t>(std::min<std::int64_t>(blocks_a_batch, blocks - block));
        for (std::size_t b = 0; b < batch; ++b) {
            set_drawn_index(seed, drawn[b]);
            seed = seed * by_lanes.scale + by_lanes.shift;
        }
        for (std::size_t b = 0; b < batch; ++b)
            for (std::size_t lane = 0; lane < std::size_t{lanes}; ++lane)
                ++drawn_by_lane[lane][static_cast<int>(drawn[b][lane])];
    }
    LandingCounts counts;
    for (std::size_t lane = 0; lane < std::size_t{lanes}; ++lane)
        for (int d = 0; d < countries; ++d)
            (lane % 2 == 0 ? counts.first : counts.second)[landing[d]] += drawn_by_lane[lane][d];
    draws.skip(static_cast<std::uint64_t>(blocks) * lanes);
    counts.last = landing[RandomGenerator::country_of(draws.seed()) - 1];
    for (std::int64_t cycle = blocks * (lanes / 2); cycle < cycles; ++cycle) {
        ++counts.first[landing[draws.draw_country() - 1]];
        counts.last = landing[draws.draw_country() - 1];
        ++counts.second[counts.last];
    }
    return counts;
}

using Row = ByCountry<std::int32_t>;

// The tables an allocation keeps of the countries, indexed from 0. They live apart from the
// allocation's running values, so that those stay an object of plain scalars, which the
// compiler keeps in registers through the cycles instead of in memory beside the arrays.
struct AllocationTables {
    ByCountry<Country> country{};
    Row h1{};
    Row h2{};
    // Landings each country can still take as a plain step of invest before the full rules
    // must look at it again, and what such a landing adds: counted down rather than tested
    // against the capacity, so that a landing costs no compare that waits on the holdings.
    Row plain_left{};
    Row plain_adds{};
    // Where the search for each drawn country stops: kept up to date as countries lose room,
    // so that a draw finds its country with one load instead of a walk or a rotation.
    ByCountry<std::uint8_t> landing{};
};

// One run of the allocation over its tables: its running values and its steps. Everything a
// cycle touches lives here or in the tables, so that it stays in registers and the first cache
// level; the holdings go back to the state at the end.
class Allocation {
public:
    Allocation(AllocationTables& tables, const GameState& state, std::int32_t target, const RandomGenerator& generator,
               std::int64_t cycle_bound);

    // Runs the cycles; empty when a step is refused since it would pass 2^31 - 1.
    std::optional<AllocationEnd> run()
    {
        if (static_cast<std::int32_t>(total_) < target_ && live_ == 0)
            return AllocationEnd::nothing_can_change;
        // With no room the search would go round the 50 countries for ever. Room is only lost
        // in a full step; after player 2's, no room means nothing is live, which the tests at
        // the end of the cycle see.
        if (room_ == 0) {
            mouse_ = draws_.draw_country() - 1;
            return AllocationEnd::no_room_left;
        }
        std::int64_t cycle = 1;
        if (static_cast<std::int32_t>(total_) < careful_from_) {
            if (const std::optional<AllocationEnd> end = fast_cycles(cycle))
                return end;
        }
        return careful_cycles(cycle);
    }

    // The holdings, the selected country and the generator as the run left them.
    void store(GameState& state, RandomGenerator& generator) const
    {
        for (int c = 0; c < countries; ++c) {
            state.country_estimated[1][c + 1] = tables_.h1[c];
            state.country_estimated[2][c + 1] = tables_.h2[c];
        }
        generator = draws_;
        state.country_mouse = mouse_ + 1;
    }

private:
    // Runs of plain cycles are looked for only where the target is further than this many
    // cycles, at the start and after a landing that changed some span: on usual data the target
    // is near and a look would cost more than it saves, while far targets are reached in a few
    // long runs.
    static constexpr std::int64_t far_cycles = 4096;
    // Shorter runs are cheaper taken one cycle at a time.
    static constexpr std::int64_t shortest_run_taken = 64;

    bool target_is_far() const
    {
        return std::int64_t{fast_until_} - static_cast<std::int32_t>(total_) > far_cycles * 2 * invest_;
    }

    // The holding after a step: invest more, topped back to the rounded room when over capacity.
    std::int32_t stepped(std::int32_t mine, std::int32_t other, const Country& at) const
    {
        const std::int32_t grown = wrapped(std::int64_t{mine} + invest_);
        const std::int32_t topped = wrapped(at.rounded_room(other));
        return wrapped(std::int64_t{grown} + other) > at.floor ? topped : grown;
    }

    void set_room_and_live(int c);
    void point_landings_at_room();
    void count_plain(int c);
    void lose_room(int c);
    void full_step(Row& mine, const Row& other, int c);
    void step(Row& mine, const Row& other);
    std::int64_t plain_cycles_ahead(std::int64_t cycle) const;
    void take_plain_cycles(std::int64_t cycles);
    std::optional<AllocationEnd> fast_cycles(std::int64_t& next_cycle);

    enum class Step { taken, refused, no_room };
    bool has_room(int c) const
    {
        return std::int64_t{tables_.h1[c]} + tables_.h2[c] <= tables_.country[c].largest_with_room;
    }
    Step careful_step(Row& mine, const Row& other);
    bool something_can_change() const;
    std::optional<AllocationEnd> careful_cycles(std::int64_t cycle);

    const std::int32_t invest_;
    const std::int32_t target_;
    const std::int64_t cycle_bound_;
    // A step adds at most invest to the total, and holdings never fall, so a cycle that begins
    // with the total at most 2^31 - 1 - 2 invest cannot pass 2^31 - 1: only cycles that begin
    // above it test each step before taking it. The fast cycles test one bound for both.
    const std::int64_t careful_from_;
    const std::int32_t fast_until_;

    AllocationTables& tables_;
    std::uint64_t room_ = 0;  // countries with room, bit c for country c + 1
    std::uint64_t live_ = 0;  // countries with room where some player's step would change a holding
    std::uint32_t total_ = 0; // the sum of all holdings, modulo 2^32
    RandomGenerator draws_;
    int mouse_;
    bool look_for_run_ = false; // set by a landing that shortened some span while the target is far
};

// The steps are declared inline so that the compiler folds them all into the one loop of the
// cycles; a step left out of line would send the running values back to memory at each call.
inline Allocation::Allocation(AllocationTables& tables, const GameState& state, std::int32_t target,
                              const RandomGenerator& generator, std::int64_t cycle_bound)
    : invest_(state.invest), target_(target), cycle_bound_(cycle_bound),
      careful_from_(int32_max - 2 * std::int64_t{state.invest} + 1),
      fast_until_(static_cast<std::int32_t>(std::max(std::min<std::int64_t>(target, careful_from_), int32_min))),
      tables_(tables), draws_(generator), mouse_(state.country_mouse - 1)
{
    for (int c = 0; c < countries; ++c) {
        tables_.country[c] = Country(state.country_capacity[c + 1]);
        tables_.h1[c] = state.country_estimated[1][c + 1];
        tables_.h2[c] = state.country_estimated[2][c + 1];
        total_ += static_cast<std::uint32_t>(tables_.h1[c]) + static_cast<std::uint32_t>(tables_.h2[c]);
        set_room_and_live(c);
    }
    point_landings_at_room();
    for (int c = 0; c < countries; ++c)
        count_plain(c);
}

// Sets c's bits in room and live from its holdings as they stand.
inline void Allocation::set_room_and_live(int c)
{
    const std::int32_t a = tables_.h1[c];
    const std::int32_t b = tables_.h2[c];
    const Country& at = tables_.country[c];
    const std::uint64_t has_room = wrapped(std::int64_t{a} + b) <= at.largest_with_room ? 1 : 0;
    const std::uint64_t changes = (stepped(a, b, at) != a ? 1 : 0) | (stepped(b, a, at) != b ? 1 : 0);
    const std::uint64_t bit = std::uint64_t{1} << c;
    room_ = (room_ & ~bit) | (bit & (0 - has_room));
    live_ = (live_ & ~bit) | (bit & (0 - (has_room & changes)));
}

// The landing table from scratch: each drawn country to the first country with room from it
// on, wrapping after the last.
inline void Allocation::point_landings_at_room()
{
    int next_with_room = 0;
    for (int d = 2 * countries - 1; d >= 0; --d) {
        const int c = d % countries;
        if (((room_ >> c) & 1) != 0)
            next_with_room = c;
        if (d < countries)
            tables_.landing[d] = static_cast<std::uint8_t>(next_with_room);
    }
}

// What is left of c's plain span: a live country takes a landing as a plain step of invest,
// and stays live and with room, while its combined holding after the landing stays below its
// floor and within 32 bits. Each such landing takes invest off; one that would leave less
// than 0 goes to the full rules. The span may fall short, never over. A country that is not
// live takes nothing off and adds nothing.
inline void Allocation::count_plain(int c)
{
    if (((live_ >> c) & 1) == 0) {
        tables_.plain_adds[c] = 0;
        tables_.plain_left[c] = int32_max; // never runs out, so the shortest span is a plain minimum
        return;
    }
    tables_.plain_adds[c] = invest_;
    const std::int64_t combined = wrapped(std::int64_t{tables_.h1[c]} + tables_.h2[c]);
    const std::int64_t left = std::min(tables_.country[c].floor - 1, int32_max) - combined;
    tables_.plain_left[c] = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, -1, int32_max));
}

// Points the draws that stopped at c, which has lost room, to the next country with room.
inline void Allocation::lose_room(int c)
{
    if (room_ == 0)
        return;
    const std::uint8_t next = tables_.landing[c + 1 == countries ? 0 : c + 1];
    for (int d = c; tables_.landing[d] == c; d = d == 0 ? countries - 1 : d - 1)
        tables_.landing[d] = next;
}

// A landing the plain spans did not cover, under the full rules; then the tables again.
inline void Allocation::full_step(Row& mine, const Row& other, int c)
{
    const std::int32_t before = mine[c];
    const std::int32_t after = stepped(before, other[c], tables_.country[c]);
    mine[c] = after;
    total_ += static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before);
    const std::uint64_t had_room = room_;
    set_room_and_live(c);
    if (room_ != had_room)
        lose_room(c);
    count_plain(c);
    look_for_run_ = look_for_run_ || target_is_far();
}

// One player's step: draw a country, go to where its search stops, grow the holding there.
// Only a landing past its country's span, rare, branches off.
inline void Allocation::step(Row& mine, const Row& other)
{
    const int c = tables_.landing[draws_.draw_country() - 1];
    mouse_ = c;
    const std::int32_t added = tables_.plain_adds[c];
    if ((tables_.plain_left[c] -= added) < 0) [[unlikely]] {
        full_step(mine, other, c);
        return;
    }
    mine[c] = static_cast<std::int32_t>(static_cast<std::uint32_t>(mine[c]) + static_cast<std::uint32_t>(added));
    total_ += static_cast<std::uint32_t>(added);
}

// How many cycles from `cycle` on are sure to land only plain steps and to end none of the
// tests at a cycle's end: each cycle lands twice, at worst both times in the live country
// with the shortest span, and adds at most two steps of invest to the total.
inline std::int64_t Allocation::plain_cycles_ahead(std::int64_t cycle) const
{
    std::int32_t shortest = int32_max;
    for (std::uint64_t left = live_; left != 0; left &= left - 1)
        shortest = std::min(shortest, tables_.plain_left[std::countr_zero(left)]);
    const std::int64_t landings = shortest / invest_;
    const std::int64_t below_end =
        (std::int64_t{fast_until_} - 1 - static_cast<std::int32_t>(total_)) / (2 * std::int64_t{invest_});
    return std::max<std::int64_t>(0, std::min({landings / 2, below_end, cycle_bound_ - cycle}));
}

// Takes such cycles at once: their draws only say where the steps of invest go, and where one
// country alone has room they all go there, so the generator is only moved on.
inline void Allocation::take_plain_cycles(std::int64_t cycles)
{
    LandingCounts counts;
    if (std::has_single_bit(room_)) {
        counts.last = std::countr_zero(room_);
        counts.first[counts.last] = counts.second[counts.last] = cycles;
        draws_.skip(2 * static_cast<std::uint64_t>(cycles));
    } else {
        // Copies, so that no address of the run's tables leaves it and the cycles keep them
        // in registers.
        RandomGenerator draws = draws_;
        const ByCountry<std::uint8_t> landing = tables_.landing;
        counts = count_landings(draws, cycles, landing);
        draws_ = draws;
    }
    for (int c = 0; c < countries; ++c) {
        const std::int64_t first = counts.first[c] * tables_.plain_adds[c];
        const std::int64_t second = counts.second[c] * tables_.plain_adds[c];
        tables_.h1[c] = wrapped(tables_.h1[c] + first);
        tables_.h2[c] = wrapped(tables_.h2[c] + second);
        tables_.plain_left[c] = wrapped(tables_.plain_left[c] - first - second);
        total_ += static_cast<std::uint32_t>(first + second);
    }
    mouse_ = counts.last;
}

// Cycles from the given one until an end, or until one begins where a step could pass
// 2^31 - 1 (empty).
inline std::optional<AllocationEnd> Allocation::fast_cycles(std::int64_t& next_cycle)
{
    look_for_run_ = target_is_far();
    for (std::int64_t cycle = next_cycle;; ++cycle) {
        if (look_for_run_) [[unlikely]] {
            look_for_run_ = false;
            if (const std::int64_t run = plain_cycles_ahead(cycle); run >= shortest_run_taken) {
                take_plain_cycles(run);
                cycle += run;
                look_for_run_ = target_is_far(); // the spans are shorter, not ended
            }
        }
        step(tables_.h1, tables_.h2);
        if (room_ == 0) [[unlikely]] {
            mouse_ = draws_.draw_country() - 1;
            return AllocationEnd::no_room_left;
        }
        step(tables_.h2, tables_.h1);
        if (static_cast<std::int32_t>(total_) >= fast_until_) [[unlikely]] {
            if (static_cast<std::int32_t>(total_) >= target_)
                return AllocationEnd::target_reached;
            if (live_ != 0 && cycle != cycle_bound_) {
                next_cycle = cycle + 1;
                return std::nullopt;
            }
        }
        // The test can only hold later if some holding can still change.
        if (live_ == 0)
            return AllocationEnd::nothing_can_change;
        if (cycle == cycle_bound_)
            return AllocationEnd::cycle_bound_reached;
    }
}

// One step of the careful cycles, tested before it is taken: refused when it would carry a
// holding, a combined holding or the total past 2^31 - 1.
inline Allocation::Step Allocation::careful_step(Row& mine, const Row& other)
{
    const int drawn = draws_.draw_country() - 1;
    int c = drawn;
    while (!has_room(c)) {
        c = c + 1 == countries ? 0 : c + 1;
        if (c == drawn) {
            mouse_ = drawn;
            return Step::no_room;
        }
    }
    mouse_ = c;
    // The holding is at most the combined one, which is at most the total.
    if (std::int64_t{mine[c]} + other[c] + invest_ > int32_max)
        return Step::refused;
    const std::int32_t after = stepped(mine[c], other[c], tables_.country[c]);
    if (std::int64_t{static_cast<std::int32_t>(total_)} - mine[c] + after > int32_max)
        return Step::refused;
    total_ += static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(mine[c]);
    mine[c] = after;
    return Step::taken;
}

inline bool Allocation::something_can_change() const
{
    for (int c = 0; c < countries; ++c) {
        if (has_room(c) && (stepped(tables_.h1[c], tables_.h2[c], tables_.country[c]) != tables_.h1[c] ||
                            stepped(tables_.h2[c], tables_.h1[c], tables_.country[c]) != tables_.h2[c]))
            return true;
    }
    return false;
}

// The cycles from the given one, each step tested first; empty when a step is refused. Few
// and rare, they follow the rules as written on the holdings alone, leaving the fast cycles'
// tables aside, so as not to crowd the fast cycles.
inline std::optional<AllocationEnd> Allocation::careful_cycles(std::int64_t cycle)
{
    for (;; ++cycle) {
        for (const bool first : {true, false}) {
            const Step step_taken = first ? careful_step(tables_.h1, tables_.h2) : careful_step(tables_.h2, tables_.h1);
            if (step_taken == Step::refused)
                return std::nullopt;
            if (step_taken == Step::no_room)
                return AllocationEnd::no_room_left;
        }
        if (static_cast<std::int32_t>(total_) >= target_)
            return AllocationEnd::target_reached;
        if (!something_can_change())
            return AllocationEnd::nothing_can_change;
        if (cycle == cycle_bound_)
            return AllocationEnd::cycle_bound_reached;
    }
}

} // namespace

std::int32_t allocation_target(const GameState& state)
{
    std::int32_t running = 0;
    // The same total without wrapping: the roundings add the same amounts, since wrapping
    // changes the running value by multiples of 2^32, which keep its parity.
    int128 unwrapped = 0;
    for (int i = 1; i <= countries; ++i) {
        const std::int64_t rounded = round_integer_sum(running, state.country_capacity[i]);
        unwrapped += static_cast<int128>(rounded) - running;
        running = wrapped(rounded);
    }
    // A step may add invest beyond the target before the total is tested.
    if (unwrapped > int32_max - state.invest || unwrapped < int32_min)
        throw GameError(std::string(messages::capacities_beyond_limits));
    return running;
}

AllocationEnd run_initial_allocation(GameState& state, std::int32_t target, RandomGenerator& generator,
                                     const AllocationOptions& options)
{
    AllocationTables tables;
    Allocation allocation(tables, state, target, generator, options.cycle_bound);
    const std::optional<AllocationEnd> end = allocation.run();
    allocation.store(state, generator);
    if (!end)
        throw GameError(std::string(messages::capacities_beyond_limits));
    return *end;
}

} // namespace quorvane
