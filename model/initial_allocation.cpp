// SPDX-License-Identifier: MIT
#include "initial_allocation.h"

#include "byte_lookup.h"
#include "draws_ahead.h"
#include "simd/vector_width.h"
#include "extended_math.h"
#include "game_error.h"
#include "messages.h"
#include "wide_integers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <exception>
#include <thread>
#include <vector>

namespace quorvane {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();
// A bound that every total reaches: each cycle's end is then looked at.
constexpr std::int32_t every_end = std::numeric_limits<std::int32_t>::min();

// Every 32-bit sum of the allocation wraps, as 32-bit integers do.
constexpr std::int32_t wrapped(std::int64_t value) { return static_cast<std::int32_t>(value); }

// A table of the countries indexed 0..49 by the int the cycles compute indices in (drawn
// countries, landings, bit positions), which are never negative.
template <typename T, std::size_t size = countries>
struct ByCountry : std::array<T, size> {
    constexpr T& operator[](int c) { return std::array<T, size>::operator[](static_cast<std::size_t>(c)); }
    constexpr const T& operator[](int c) const { return std::array<T, size>::operator[](static_cast<std::size_t>(c)); }
};

// A byte per drawn country, as wide as a lookup of 64 draws and a whole number of 16-byte
// vectors: the entries past the countries are padding, never equal to a country.
constexpr std::size_t drawn_width = std::tuple_size_v<LookupTable>;
using ByDrawn = ByCountry<std::uint8_t, drawn_width>;
constexpr std::uint8_t padding = 0xFF;

// What the allocation needs to know of one country, worked out once: holdings are integers,
// so "combined < capacity" is "combined <= largest_with_room", "combined > capacity" is
// "combined > floor", and the rounding of capacity - other is floor - other plus what the
// capacity's fraction adds. The cycle then stays in integer arithmetic.
struct Country {
    // Capacities beyond this compare with any 32-bit holding as the bound does; clamping to it
    // keeps the integer arithmetic in range.
    static constexpr double beyond_holdings = 0x1p40;

    std::int64_t largest_with_room; // the largest integer strictly below the capacity
    std::int64_t floor;
    // What the fraction adds to floor - other when rounding: 1 above one half, the parity of
    // floor - other at one half, nothing below.
    std::int64_t up_always;
    std::int64_t up_if_odd;

    Country() = default; // for a table filled before it is read
    explicit Country(double capacity) : largest_with_room(0), floor(0), up_always(0), up_if_odd(0)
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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Where the processor has them, eight lanes' multiplications in one instruction; without
// them the multiplications become chains of shifts.
#define QUORVANE_WIDE_LANES __attribute__((target_clones("avx2", "default")))
#else
#define QUORVANE_WIDE_LANES
#endif

// Lanes as wide as the widest vectors of a processor with AVX2: compilers make wider
// comparisons one lane at a time, and keep wider vectors in memory between loop turns.
constexpr std::size_t half_lanes = 8;
using HalfLanes = std::uint32_t __attribute__((vector_size(half_lanes * sizeof(std::uint32_t))));
using SignedHalfLanes = std::int32_t __attribute__((vector_size(half_lanes * sizeof(std::int32_t))));
using HalfLanePairs = std::uint64_t __attribute__((vector_size(half_lanes * sizeof(std::uint32_t))));

// Runs of cycles are counted a block of cycles at a time, each player's draws of the block in
// vectors of half lanes: enough vectors that the multiplications of one do not wait on the
// one before, as a single chain of them would.
constexpr std::size_t block_cycles = 32;
constexpr std::size_t vectors_a_player = block_cycles / half_lanes;
constexpr std::uint64_t block_draws = 2 * block_cycles;
// The first draws of a block's cycles, then their second draws.
using BlockSeeds = std::array<HalfLanes, 2 * vectors_a_player>;

// Counts by the pair of drawn indices, the first's in the upper bits: 64 rows of which 50 are used.
constexpr std::size_t pair_row = 64;
using PairCounts = std::array<std::uint32_t, countries * pair_row>;

// RandomGenerator::country_of less one on half the lanes, from the upper halves of the 64-bit
// products of even and odd lanes, which processors make for half the lanes at once.
inline void set_drawn_index(const HalfLanes& seed, HalfLanes& index)
{
    const auto pairs = reinterpret_cast<HalfLanePairs>(seed);
    const HalfLanePairs even = (pairs & 0xFFFFFFFFu) * countries;
    const HalfLanePairs odd = (pairs >> 32) * countries;
    index = reinterpret_cast<HalfLanes>((even >> 32) | (odd & 0xFFFFFFFF00000000u));
}

// The seeds of the draws of `cycles` cycles from `seed`, the cycles' first draws then their
// second: the cycle k's first draw is the (2 k + 1)-th, its second the next.
template <std::size_t cycles>
std::array<std::uint32_t, 2 * cycles> cycle_seeds(std::uint32_t seed)
{
    static constexpr std::array<RandomGenerator::Jump, 2 * cycles> starts = [] {
        std::array<RandomGenerator::Jump, 2 * cycles> jumps{};
        for (std::size_t k = 0; k < cycles; ++k) {
            jumps[k] = RandomGenerator::jump_of(2 * k + 1);
            jumps[cycles + k] = RandomGenerator::jump_of(2 * k + 2);
        }
        return jumps;
    }();
    std::array<std::uint32_t, 2 * cycles> lane_seed{};
    for (std::size_t k = 0; k < lane_seed.size(); ++k)
        lane_seed[k] = starts[k](seed);
    return lane_seed;
}

inline void set_block_seeds(std::uint32_t seed, BlockSeeds& draw)
{
    const std::array<std::uint32_t, 2 * block_cycles> lane_seed = cycle_seeds<block_cycles>(seed);
    std::memcpy(draw.data(), lane_seed.data(), sizeof lane_seed);
}

// Counts the cycles of `blocks` blocks from `seed` by the pair of indices they draw, one
// increment a cycle where counting by index would make two.
QUORVANE_WIDE_LANES
void count_pairs(std::uint32_t seed, std::int64_t blocks, PairCounts& pairs)
{
    constexpr RandomGenerator::Jump by_block = RandomGenerator::jump_of(block_draws);
    BlockSeeds draw{};
    set_block_seeds(seed, draw);
    std::array<std::uint32_t, block_cycles> pair{};
    for (std::int64_t block = 0; block < blocks; ++block) {
        BlockSeeds index{};
        for (std::size_t k = 0; k < draw.size(); ++k) {
            set_drawn_index(draw[k], index[k]);
            draw[k] = draw[k] * by_block.scale + by_block.shift;
        }
        std::array<HalfLanes, vectors_a_player> pair_index{};
        for (std::size_t k = 0; k < vectors_a_player; ++k)
            pair_index[k] = index[k] * pair_row + index[vectors_a_player + k];
        std::memcpy(pair.data(), pair_index.data(), sizeof pair_index);
        for (const std::uint32_t p : pair)
            ++pairs[p];
    }
}

// The seeds that draw the indices of a range of drawn countries: `size` seeds from `from` on,
// modulo 2^32.
struct SeedRange {
    std::uint32_t from = 0;
    std::uint32_t size = 0;
};
// How many of each player's draws fell in a range.
struct RangeCounts {
    std::int64_t first = 0;
    std::int64_t second = 0;
};

// The vectors the range counts run on, by their number of lanes (compilers take no vector size
// that depends on a template's parameter).
template <std::size_t width>
struct RangeLanes;
template <>
struct RangeLanes<half_lanes> {
    using Seeds = HalfLanes;
    using Counts = SignedHalfLanes;
};
template <>
struct RangeLanes<2 * half_lanes> {
    using Seeds = std::uint32_t __attribute__((vector_size(2 * half_lanes * sizeof(std::uint32_t))));
    using Counts = std::int32_t __attribute__((vector_size(2 * half_lanes * sizeof(std::int32_t))));
};

// Counts the draws of `blocks` blocks from `seed` that fall in the range, by comparisons made
// on whole lanes: no draw's index is worked out or looked up. The lanes hold each seed less
// `from` and 2^31, which moves on by a jump just as the seed does, with another shift: the
// unsigned test seed - from < size is then one signed comparison, which every processor has.
// On vectors of `width` lanes, `blocks_a_turn` blocks a turn, so that there are enough vectors
// for their multiplications to go side by side; the blocks left over take part of a turn.
template <std::size_t width, std::size_t blocks_a_turn>
[[gnu::always_inline]] inline RangeCounts count_in_range_on(std::uint32_t seed, std::int64_t blocks, SeedRange range)
{
    using Lanes = typename RangeLanes<width>::Seeds;
    using SignedLanes = typename RangeLanes<width>::Counts;
    constexpr std::size_t turn_cycles = blocks_a_turn * block_cycles;
    constexpr std::size_t a_player = turn_cycles / width; // vectors of first draws, then as many of second
    constexpr RandomGenerator::Jump by_turn = RandomGenerator::jump_of(blocks_a_turn * block_draws);
    const std::uint32_t offset = range.from + 0x80000000u;
    // (x - offset) moves to scale x + shift - offset = scale (x - offset) + shift + (scale - 1) offset.
    const std::uint32_t shift = by_turn.shift + (by_turn.scale - 1) * offset;
    const auto below = static_cast<std::int32_t>(range.size - 0x80000000u);
    std::array<std::uint32_t, 2 * turn_cycles> lane_seed = cycle_seeds<turn_cycles>(seed);
    for (std::uint32_t& s : lane_seed)
        s -= offset;
    std::array<Lanes, 2 * a_player> draw{};
    std::memcpy(draw.data(), lane_seed.data(), sizeof lane_seed);
    std::array<SignedLanes, 2 * a_player> in{};
    const auto turns = blocks / static_cast<std::int64_t>(blocks_a_turn);
    for (std::int64_t turn = 0; turn < turns; ++turn) {
        for (std::size_t k = 0; k < draw.size(); ++k) {
            // A comparison's lanes are all ones where it holds: adding them counts down.
            in[k] += reinterpret_cast<SignedLanes>(draw[k]) < below;
            draw[k] = draw[k] * by_turn.scale + shift;
        }
    }
    // The blocks left over are the first of a turn: the first vectors of each player's.
    const auto left_over = static_cast<std::size_t>(blocks - turns * static_cast<std::int64_t>(blocks_a_turn));
    for (std::size_t k = 0; k < left_over * block_cycles / width; ++k) {
        in[k] += reinterpret_cast<SignedLanes>(draw[k]) < below;
        in[a_player + k] += reinterpret_cast<SignedLanes>(draw[a_player + k]) < below;
    }
    RangeCounts counts;
    for (std::size_t k = 0; k < in.size(); ++k) {
        for (std::size_t lane = 0; lane < width; ++lane) {
            // Each lane's count is below 2^32, its negation modulo 2^32.
            const std::uint32_t count = std::uint32_t{0} - static_cast<std::uint32_t>(in[k][lane]);
            (k < a_player ? counts.first : counts.second) += count;
        }
    }
    return counts;
}

QUORVANE_WIDE_LANES
RangeCounts count_in_range(std::uint32_t seed, std::int64_t blocks, SeedRange range)
{
    return count_in_range_on<half_lanes, 1>(seed, blocks, range);
}

#if defined(__x86_64__)
// Sixteen lanes take half the instructions a draw; two blocks a turn keep as many vectors.
[[gnu::target("avx512f")]] RangeCounts count_in_range_16(std::uint32_t seed, std::int64_t blocks, SeedRange range)
{
    return count_in_range_on<2 * half_lanes, 2>(seed, blocks, range);
}
#endif

// Whether the processor compares sixteen lanes at once.
bool sixteen_lanes()
{
#if defined(__x86_64__)
    static const bool sixteen = widest_vectors() == VectorWidth::avx512;
    return sixteen;
#else
    return false;
#endif
}

// count_in_range with the widest vectors the processor has.
RangeCounts count_in_range_widest(std::uint32_t seed, std::int64_t blocks, SeedRange range)
{
#if defined(__x86_64__)
    if (sixteen_lanes())
        return count_in_range_16(seed, blocks, range);
#endif
    return count_in_range(seed, blocks, range);
}

// The most live countries whose landings are counted by ranges, a pass over the draws for each:
// beyond, counting by pairs of drawn indices costs less. A pass on sixteen lanes costs about
// half one on eight, which makes room for one more.
int most_ranges() { return sixteen_lanes() ? 8 : 7; }

void add_to(RangeCounts& total, const RangeCounts& part)
{
    total.first += part.first;
    total.second += part.second;
}

void add_to(PairCounts& total, const PairCounts& part)
{
    for (std::size_t k = 0; k < total.size(); ++k)
        total[k] += part[k];
}

// Runs this long are split between threads; a thread costs some tens of microseconds to start,
// a stretch this long a millisecond or more to count.
constexpr std::int64_t blocks_a_thread = std::int64_t{1} << 15;
constexpr unsigned most_threads = 8;

// Counts `blocks` blocks from `seed` with count(seed, blocks, part) into `total`, in stretches
// on threads of their own when the run is long, each from the seed jumped ahead to its start:
// the sums are the same whatever the split. A thread that cannot be started leaves its
// stretch to this one.
template <typename Counts, typename Count>
void count_in_stretches(std::uint32_t seed, std::int64_t blocks, Counts& total, const Count& count)
{
    const auto available = static_cast<std::int64_t>(std::clamp(std::thread::hardware_concurrency(), 1u, most_threads));
    const auto stretches = static_cast<std::size_t>(std::clamp<std::int64_t>(blocks / blocks_a_thread, 1, available));
    const std::int64_t each = blocks / static_cast<std::int64_t>(stretches);
    std::vector<Counts> parts(stretches);
    const auto count_stretch = [&](std::size_t k) {
        const auto start = static_cast<std::uint64_t>(each) * k * block_draws;
        const std::int64_t length = k + 1 == stretches ? blocks - each * static_cast<std::int64_t>(k) : each;
        count(RandomGenerator::jump_of(start)(seed), length, parts[k]);
    };
    std::vector<std::thread> threads;
    // Reserved first, so that only a thread's own start can fail once one runs: a vector that
    // failed to grow would end the program as it destroyed threads still running.
    threads.reserve(stretches - 1);
    for (std::size_t k = 1; k < stretches; ++k) {
        try {
            threads.emplace_back(count_stretch, k);
        } catch (const std::exception&) { // no thread to be had, or no memory for its start
            count_stretch(k);
        }
    }
    count_stretch(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const Counts& part : parts)
        add_to(total, part);
}

// What the counting of a run needs of the allocation, copied so that no address of the
// allocation's own tables or running values leaves it: the cycles then keep those in registers.
struct RunStart {
    ByDrawn landing;
    std::uint64_t room = 0;
    std::uint64_t live = 0;
};

// The seeds of the drawn countries whose search stops at c, which has room, when it is not
// the only one with room.
SeedRange seeds_landing_at(const ByDrawn& landing, int c)
{
    int lowest = c;
    for (int d = c == 0 ? countries - 1 : c - 1; landing[d] == c; d = d == 0 ? countries - 1 : d - 1)
        lowest = d;
    const auto first_seed = [](int d) {
        return static_cast<std::uint32_t>(((static_cast<std::uint64_t>(d) << 32) + countries - 1) / countries);
    };
    const std::uint32_t from = first_seed(lowest);
    return {from, first_seed(c + 1) - from};
}

// Counts the landings of `blocks` blocks from `seed` in the live countries, few, by the seeds
// that land there.
void count_live_in_ranges(const RunStart& start, std::uint32_t seed, std::int64_t blocks, LandingCounts& counts)
{
    for (std::uint64_t left = start.live; left != 0; left &= left - 1) {
        const int c = std::countr_zero(left);
        const SeedRange range = seeds_landing_at(start.landing, c);
        RangeCounts in;
        count_in_stretches(seed, blocks, in, [range](std::uint32_t from, std::int64_t length, RangeCounts& part) {
            part = count_in_range_widest(from, length, range);
        });
        counts.first[c] = in.first;
        counts.second[c] = in.second;
    }
}

// Counts the landings of `blocks` blocks from `seed` in every country, by pairs of indices.
void count_all_by_pairs(const RunStart& start, std::uint32_t seed, std::int64_t blocks, LandingCounts& counts)
{
    PairCounts pairs{};
    count_in_stretches(seed, blocks, pairs, count_pairs);
    ByCountry<std::int64_t> first{};
    ByCountry<std::int64_t> second{};
    for (int d = 0; d < countries; ++d) {
        for (int e = 0; e < countries; ++e) {
            const std::uint32_t cycles = pairs[static_cast<std::size_t>(d) * pair_row + static_cast<std::size_t>(e)];
            first[d] += cycles;
            second[e] += cycles;
        }
    }
    for (int d = 0; d < countries; ++d) {
        counts.first[start.landing[d]] += first[d];
        counts.second[start.landing[d]] += second[d];
    }
}

// Where the landings of `cycles` plain cycles from `draws` fall, moving `draws` on past them.
// The counts of countries that are not live may be left out: their landings add nothing.
LandingCounts count_run(const RunStart& start, std::int64_t cycles, RandomGenerator& draws)
{
    LandingCounts counts;
    if (std::has_single_bit(start.room)) {
        // One country alone has room: every landing is there, and the generator only moves on.
        counts.last = std::countr_zero(start.room);
        counts.first[counts.last] = counts.second[counts.last] = cycles;
        draws.skip(2 * static_cast<std::uint64_t>(cycles));
        return counts;
    }
    const auto blocks = static_cast<std::int64_t>(static_cast<std::uint64_t>(cycles) / block_cycles);
    if (std::popcount(start.live) <= most_ranges())
        count_live_in_ranges(start, draws.seed(), blocks, counts);
    else
        count_all_by_pairs(start, draws.seed(), blocks, counts);
    draws.skip(static_cast<std::uint64_t>(blocks) * block_draws);
    counts.last = start.landing[RandomGenerator::country_of(draws.seed()) - 1];
    for (auto cycle = static_cast<std::int64_t>(static_cast<std::uint64_t>(blocks) * block_cycles); cycle < cycles;
         ++cycle) {
        ++counts.first[start.landing[draws.draw_country() - 1]];
        counts.last = start.landing[draws.draw_country() - 1];
        ++counts.second[counts.last];
    }
    return counts;
}

// Draws whose landings are looked up at once: a group of a batch made ahead.
constexpr std::size_t group_draws = drawn_width;
static_assert(draws_ahead % group_draws == 0 && group_draws % 2 == 0);

// The fast cycles' tables have a slot per country, then one per drawn country: a landing
// whose country is not live goes to its drawn country's slot, where it adds nothing, so that
// the landings of a country that takes many of them without changing do not all wait on one
// another's store to the same place.
constexpr int slots = 2 * countries;
constexpr int first_spare_slot = countries;
using Row = ByCountry<std::int32_t, slots>;

// The tables an allocation keeps of the countries, indexed from 0. They live apart from the
// allocation's running values, so that those stay an object of plain scalars, which the
// compiler keeps in registers through the cycles instead of in memory beside the arrays.
struct AllocationTables {
    // Every table is filled by the allocation's constructor before it is read, so none is
    // cleared first: clearing them all cost a short game a tenth of its time.
    ByCountry<Country> country;
    // The players' holdings, player 1's first: a landing found by the position of its draw
    // finds its row the same way, without a branch.
    std::array<Row, 2> held;
    // Landings each country can still take as a plain step of invest before the full rules
    // must look at it again, and what such a landing adds: counted down rather than tested
    // against the capacity, so that a landing costs no compare that waits on the holdings.
    Row plain_left;
    Row plain_adds;
    // Where the search for each drawn country stops: kept up to date as countries lose room,
    // so that a draw finds its country with one load instead of a walk or a rotation.
    ByDrawn landing;
    ByDrawn slot;     // where a drawn country's landing is counted: see `slots`
    DrawnAhead drawn; // made by draw_ahead before it is read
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
            const std::optional<AllocationEnd> end = fast_cycles(cycle);
            settle_draws();
            if (mouse_ >= first_spare_slot)
                mouse_ = tables_.landing[mouse_ - first_spare_slot];
            if (end)
                return end;
        }
        return careful_cycles(cycle);
    }

    // The holdings, the selected country and the generator as the run left them.
    void store(GameState& state, RandomGenerator& generator) const
    {
        for (int c = 0; c < countries; ++c) {
            state.country_estimated[1][c + 1] = tables_.held[0][c];
            state.country_estimated[2][c + 1] = tables_.held[1][c];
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
    static constexpr std::int64_t shortest_run_taken = 512;
    // Landings are looked up a group at a time, and those that change nothing skipped, once
    // fewer than one landing in this many goes to a live country; while more do, stepping each
    // landing costs less than looking the group up.
    static constexpr int idle_share = 3;

    // What the total can still grow by in the fast cycles, each cycle's end below fast_until.
    std::int64_t live_steps_below_end() const
    {
        return std::int64_t{fast_until_} - 1 - static_cast<std::int32_t>(total_);
    }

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

    // The next index drawn ahead, drawing more when all are taken; a cycle takes two, and
    // draws_ahead is even, so a cycle's draws never straddle two batches.
    int next_drawn()
    {
        draw_when_all_taken();
        return tables_.drawn[ahead_next_++];
    }
    void draw_when_all_taken()
    {
        if (ahead_next_ == ahead_made_) [[unlikely]] {
            // Past the batch taken, if any, by a jump worked out once.
            static constexpr RandomGenerator::Jump by_batch = RandomGenerator::jump_of(draws_ahead);
            if (ahead_made_ != 0)
                draws_ = RandomGenerator(by_batch(draws_.seed()));
            draw_ahead(draws_, tables_.drawn);
            ahead_next_ = 0;
            ahead_made_ = draws_ahead;
        }
    }
    // Of the draws made ahead, those from `from` on in its group whose landings go to a live
    // country, bit b standing for the group's draw b.
    std::uint64_t live_landings_from(std::size_t from) const
    {
        const std::size_t group = from & ~(group_draws - 1);
        return entries_below(&tables_.drawn[group], tables_.slot, first_spare_slot) &
               (~std::uint64_t{0} << (from - group));
    }
    // Moves the generator on by the draws taken from the batch, which is then empty.
    void settle_draws()
    {
        draws_.skip(ahead_next_);
        ahead_next_ = ahead_made_ = 0;
    }

    void set_room_and_live(int c);
    void point_landings_at_room();
    void repoint_after_full_step(int c);
    void count_plain(int c);
    void full_step(Row& mine, const Row& other, int c);
    void step(Row& mine, const Row& other, int drawn);
    std::int64_t plain_cycles_ahead(std::int64_t cycle) const;
    std::int64_t likely_plain_cycles(std::int64_t cycle) const;
    bool all_plain(const LandingCounts& counts) const;
    void take_counted(const LandingCounts& counts);
    std::int64_t take_plain_cycles(std::int64_t cycle);
    // What look_at_cycle_end found: an end, the careful cycles to go on with, or neither.
    struct AfterCycle {
        std::optional<AllocationEnd> end;
        bool careful = false;
    };
    AfterCycle look_at_cycle_end(std::int64_t& cycle);
    void look_for_run(std::int64_t& cycle);
    bool take_group_of_draws(std::int64_t& cycle);
    std::optional<AllocationEnd> fast_cycles(std::int64_t& next_cycle);

    enum class Step { taken, refused, no_room };
    bool has_room(int c) const
    {
        return std::int64_t{tables_.held[0][c]} + tables_.held[1][c] <= tables_.country[c].largest_with_room;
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
    std::int32_t until_ = every_end; // fast_until_, or every_end when a cycle's end needs looking at

    AllocationTables& tables_;
    std::uint64_t room_ = 0;     // countries with room, bit c for country c + 1
    std::uint64_t live_ = 0;     // countries with room where some player's step would change a holding
    int room_count_ = 0;         // of room_'s bits, counted here since not every processor counts bits at once
    int live_count_ = 0;         // of live_'s
    std::uint32_t total_ = 0;    // the sum of all holdings, modulo 2^32
    RandomGenerator draws_;      // as it was before the first draw of the batch made ahead
    std::size_t ahead_next_ = 0; // the next of the batch to take
    std::size_t ahead_made_ = 0; // the batch's size: 0 or draws_ahead
    int mouse_;                  // in the fast cycles, the slot of the last landing
    bool look_for_run_ = false;  // set by a landing that shortened some span while the target is far
    bool skip_idle_ = false;     // few landings go to live countries: the others are skipped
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
        tables_.held[0][c] = state.country_estimated[1][c + 1];
        tables_.held[1][c] = state.country_estimated[2][c + 1];
        total_ += static_cast<std::uint32_t>(tables_.held[0][c]) + static_cast<std::uint32_t>(tables_.held[1][c]);
        set_room_and_live(c);
    }
    point_landings_at_room();
    std::fill(tables_.landing.begin() + countries, tables_.landing.end(), padding);
    std::fill(tables_.slot.begin() + countries, tables_.slot.end(), padding);
    for (int c = 0; c < countries; ++c) {
        count_plain(c);
        const int spare = first_spare_slot + c;
        tables_.held[0][spare] = tables_.held[1][spare] = tables_.plain_adds[spare] = 0;
        tables_.plain_left[spare] = int32_max;
        tables_.slot[c] =
            static_cast<std::uint8_t>(((live_ >> tables_.landing[c]) & 1) != 0 ? tables_.landing[c] : spare);
    }
}

// Sets c's bits in room and live from its holdings as they stand.
inline void Allocation::set_room_and_live(int c)
{
    const std::int32_t a = tables_.held[0][c];
    const std::int32_t b = tables_.held[1][c];
    const Country& at = tables_.country[c];
    const std::uint64_t has_room = wrapped(std::int64_t{a} + b) <= at.largest_with_room ? 1 : 0;
    const std::uint64_t changes = (stepped(a, b, at) != a ? 1 : 0) | (stepped(b, a, at) != b ? 1 : 0);
    const std::uint64_t is_live = has_room & changes;
    room_count_ += static_cast<int>(has_room) - static_cast<int>((room_ >> c) & 1);
    live_count_ += static_cast<int>(is_live) - static_cast<int>((live_ >> c) & 1);
    const std::uint64_t bit = std::uint64_t{1} << c;
    room_ = (room_ & ~bit) | (bit & (0 - has_room));
    live_ = (live_ & ~bit) | (bit & (0 - is_live));
}

// The landing table from scratch: each drawn country to the first country with room from it
// on, wrapping after the last.
inline void Allocation::point_landings_at_room()
{
    if (room_ == 0) {
        // Never drawn through: the allocation ends at once.
        std::fill_n(tables_.landing.begin(), countries, std::uint8_t{0});
        return;
    }
    // Past the last country with room, the search wraps round to the first.
    int next_with_room = std::countr_zero(room_);
    for (int d = countries - 1; d >= 0; --d) {
        if (((room_ >> d) & 1) != 0)
            next_with_room = d;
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
    const std::int64_t combined = wrapped(std::int64_t{tables_.held[0][c]} + tables_.held[1][c]);
    const std::int64_t left = std::min(tables_.country[c].floor - 1, int32_max) - combined;
    tables_.plain_left[c] = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, -1, int32_max));
}

// The drawn countries whose search stopped at c, after c's full step, to where it stops now:
// c, or the next country with room if c has lost it; their slots to that country if it is
// live, or else to their own spare slots. Sixteen drawn countries at a time, without branches.
inline void Allocation::repoint_after_full_step(int c)
{
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    static constexpr ByDrawn spare_slots = [] {
        ByDrawn spare{};
        for (int d = 0; d < countries; ++d)
            spare[d] = static_cast<std::uint8_t>(first_spare_slot + d);
        for (int d = countries; d < static_cast<int>(drawn_width); ++d)
            spare[d] = padding;
        return spare;
    }();
    if (room_ == 0) {
        // Player 2's draw, if it follows, then goes where it changes nothing; the cycle's end tells.
        tables_.slot = spare_slots;
        return;
    }
    const bool kept_room = ((room_ >> c) & 1) != 0;
    const auto to = static_cast<std::uint8_t>(kept_room ? c : tables_.landing[c + 1 == countries ? 0 : c + 1]);
    const bool live = ((live_ >> to) & 1) != 0;
    for (std::size_t at = 0; at < drawn_width; at += sizeof(Bytes)) {
        Bytes landing{};
        Bytes slot{};
        Bytes spare{};
        std::memcpy(&landing, &tables_.landing[static_cast<int>(at)], sizeof landing);
        std::memcpy(&slot, &tables_.slot[static_cast<int>(at)], sizeof slot);
        std::memcpy(&spare, &spare_slots[static_cast<int>(at)], sizeof spare);
        const auto stopped_at_c = landing == static_cast<std::uint8_t>(c);
        const Bytes moved_slot = live ? Bytes{} + to : spare;
        landing = stopped_at_c ? Bytes{} + to : landing;
        slot = stopped_at_c ? moved_slot : slot;
        std::memcpy(&tables_.landing[static_cast<int>(at)], &landing, sizeof landing);
        std::memcpy(&tables_.slot[static_cast<int>(at)], &slot, sizeof slot);
    }
}

// A landing the plain spans did not cover, under the full rules; then the tables again. The
// cycle's end is looked at only when something it tests may have changed: room, or life, all
// gone, a run to look for, or the cycles to be taken in groups from now on.
[[gnu::always_inline]] inline void Allocation::full_step(Row& mine, const Row& other, int c)
{
    const std::int32_t before = mine[c];
    const std::int32_t after = stepped(before, other[c], tables_.country[c]);
    mine[c] = after;
    total_ += static_cast<std::uint32_t>(after) - static_cast<std::uint32_t>(before);
    set_room_and_live(c);
    repoint_after_full_step(c);
    count_plain(c);
    look_for_run_ = look_for_run_ || target_is_far();
    // Each country with room takes the draws of the countries before it that have none, about
    // as many as the others: so about this share of the landings go where they change anything.
    const bool skip_idle = idle_share * live_count_ < room_count_;
    const bool switch_to_skipping = skip_idle && !skip_idle_;
    skip_idle_ = skip_idle;
    until_ = room_ == 0 || live_ == 0 || look_for_run_ || switch_to_skipping ? every_end : until_;
}

// One player's step: a drawn country, go to where its search stops, grow the holding there.
// Only a landing past its country's span, rare, branches off.
inline void Allocation::step(Row& mine, const Row& other, int drawn)
{
    const int c = tables_.slot[drawn];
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
    const std::int64_t below_end = live_steps_below_end() / (2 * std::int64_t{invest_});
    return std::max<std::int64_t>(0, std::min({landings / 2, below_end, cycle_bound_ - cycle}));
}

// The cycles in which `landings` landings (>= 0) are unlikely to be passed when each draw
// lands with probability `drawn_to` / 50: the expected count stays some standard deviations
// below them.
inline double cycles_unlikely_to_pass(std::int64_t landings, int drawn_to)
{
    constexpr double deviations = 5;
    const double root = (std::sqrt(deviations * deviations + 4 * static_cast<double>(landings)) - deviations) / 2;
    return root * root * countries / (2.0 * drawn_to);
}

// A longer run than plain_cycles_ahead's, likely to be plain: each live country, and the live
// countries together for the total, are expected to take their share of the draws. Worth
// trying since the worst case, both landings of every cycle in the shortest span, is rare:
// the run, counted, is taken only if it proves plain.
inline std::int64_t Allocation::likely_plain_cycles(std::int64_t cycle) const
{
    ByCountry<int> drawn_to{};
    for (int d = 0; d < countries; ++d)
        ++drawn_to[tables_.landing[d]];
    double most = static_cast<double>(cycle_bound_ - cycle);
    int drawn_to_live = 0;
    for (std::uint64_t left = live_; left != 0; left &= left - 1) {
        const int c = std::countr_zero(left);
        most = std::min(most, cycles_unlikely_to_pass(tables_.plain_left[c] / invest_, drawn_to[c]));
        drawn_to_live += drawn_to[c];
    }
    most = std::min(most, cycles_unlikely_to_pass(live_steps_below_end() / invest_, drawn_to_live));
    return static_cast<std::int64_t>(most);
}

// Whether counted landings stay within the live countries' spans, and their steps below the
// end of the fast cycles.
inline bool Allocation::all_plain(const LandingCounts& counts) const
{
    std::int64_t added = 0;
    for (std::uint64_t left = live_; left != 0; left &= left - 1) {
        const int c = std::countr_zero(left);
        const std::int64_t adds = (counts.first[c] + counts.second[c]) * invest_;
        if (adds > tables_.plain_left[c])
            return false;
        added += adds;
    }
    return added <= live_steps_below_end();
}

// Takes counted plain cycles' steps of invest at once.
inline void Allocation::take_counted(const LandingCounts& counts)
{
    for (int c = 0; c < countries; ++c) {
        const std::int64_t first = counts.first[c] * tables_.plain_adds[c];
        const std::int64_t second = counts.second[c] * tables_.plain_adds[c];
        tables_.held[0][c] = wrapped(tables_.held[0][c] + first);
        tables_.held[1][c] = wrapped(tables_.held[1][c] + second);
        tables_.plain_left[c] = wrapped(tables_.plain_left[c] - first - second);
        total_ += static_cast<std::uint32_t>(first + second);
    }
    mouse_ = counts.last;
}

// Takes a run of plain cycles from `cycle` on, if one long enough is found, at once: their
// draws only say where the steps of invest go. Returns its length, 0 if none was taken.
// Inline even so long, so that the allocation's address stays in its function: its running values
// then stay in registers through the cycles.
[[gnu::always_inline]] inline std::int64_t Allocation::take_plain_cycles(std::int64_t cycle)
{
    settle_draws();
    const std::int64_t sure = plain_cycles_ahead(cycle);
    const RunStart start{tables_.landing, room_, live_};
    if (const std::int64_t likely = likely_plain_cycles(cycle); likely > sure && likely >= shortest_run_taken) {
        RandomGenerator draws = draws_;
        const LandingCounts counts = count_run(start, likely, draws);
        if (all_plain(counts)) {
            take_counted(counts);
            draws_ = draws;
            return likely;
        }
    }
    if (sure < shortest_run_taken)
        return 0;
    RandomGenerator draws = draws_;
    take_counted(count_run(start, sure, draws));
    draws_ = draws;
    return sure;
}

// The tests at the end of a cycle after which something needs looking at, in the rules'
// order, then a run looked for; `cycle` is the cycle that ended, moved on past a run taken.
[[gnu::always_inline]] inline Allocation::AfterCycle Allocation::look_at_cycle_end(std::int64_t& cycle)
{
    until_ = fast_until_;
    // Room lost in player 1's step: player 2's draw went to a spare slot, its search finds none.
    if (room_ == 0 && mouse_ >= first_spare_slot) {
        mouse_ -= first_spare_slot;
        return AfterCycle{AllocationEnd::no_room_left};
    }
    if (static_cast<std::int32_t>(total_) >= fast_until_) {
        if (static_cast<std::int32_t>(total_) >= target_)
            return AfterCycle{AllocationEnd::target_reached};
        if (live_ != 0 && cycle != cycle_bound_)
            return AfterCycle{std::nullopt, true};
    }
    // The test can only hold later if some holding can still change.
    if (live_ == 0)
        return AfterCycle{AllocationEnd::nothing_can_change};
    if (cycle == cycle_bound_)
        return AfterCycle{AllocationEnd::cycle_bound_reached};
    look_for_run(cycle);
    return {};
}

// Takes a run of plain cycles after `cycle` if one is wanted and found, moving `cycle` past it.
[[gnu::always_inline]] inline void Allocation::look_for_run(std::int64_t& cycle)
{
    if (!look_for_run_)
        return;
    look_for_run_ = false;
    if (const std::int64_t run = take_plain_cycles(cycle + 1); run != 0) {
        cycle += run;
        look_for_run_ = target_is_far(); // the spans are shorter, not ended
        until_ = look_for_run_ ? every_end : fast_until_;
    }
}

// Takes the cycles of the rest of the batch's group of 64 draws, or fewer up to the cycle bound,
// moving `cycle`, the last cycle taken, on past them. Only landings in live countries are
// stepped: the others add nothing, and are only looked up where the selected country is
// needed. Stops early, true, at the end of a cycle after which the total has reached until_.
[[gnu::always_inline]] inline bool Allocation::take_group_of_draws(std::int64_t& cycle)
{
    draw_when_all_taken();
    const std::size_t start = ahead_next_; // a cycle's first draw: batches start at one, and cycles take two
    const std::size_t group = start & ~(group_draws - 1);
    std::size_t end = group + group_draws;
    if (const std::int64_t left = cycle_bound_ - cycle; left < static_cast<std::int64_t>(end - start) / 2)
        end = start + 2 * static_cast<std::size_t>(left);
    const std::uint64_t before_end =
        end - group == group_draws ? ~std::uint64_t{0} : (std::uint64_t{1} << (end - group)) - 1;
    std::uint64_t live = live_landings_from(start) & before_end;
    std::size_t last_stepped = draws_ahead;
    while (live != 0) {
        const int bit = std::countr_zero(live);
        live &= live - 1;
        const std::size_t at = group + static_cast<std::size_t>(bit);
        const bool second = (at & 1) != 0;
        Row& mine = tables_.held[at & 1];
        const int c = tables_.slot[tables_.drawn[at]];
        mouse_ = c;
        last_stepped = at;
        if ((tables_.plain_left[c] -= invest_) < 0) [[unlikely]] {
            full_step(mine, tables_.held[(at & 1) ^ 1], c);
            // A country still live keeps its landings; one that is not has moved them, to or
            // from live countries.
            if (((live_ >> c) & 1) == 0)
                live = at + 1 < end ? live_landings_from(at + 1) & before_end : 0;
        } else {
            mine[c] =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(mine[c]) + static_cast<std::uint32_t>(invest_));
            total_ += static_cast<std::uint32_t>(invest_);
        }
        if (static_cast<std::int32_t>(total_) >= until_) [[unlikely]] {
            // The cycle ends with its second landing: stepped next if it is live.
            if (!second && ((live >> (bit + 1)) & 1) != 0)
                continue;
            const std::size_t cycle_end = at | 1;
            if (cycle_end != last_stepped)
                mouse_ = tables_.slot[tables_.drawn[cycle_end]];
            ahead_next_ = cycle_end + 1;
            cycle += static_cast<std::int64_t>(ahead_next_ - start) / 2;
            return true;
        }
    }
    if (end - 1 != last_stepped)
        mouse_ = tables_.slot[tables_.drawn[end - 1]];
    ahead_next_ = end;
    cycle += static_cast<std::int64_t>(end - start) / 2;
    return false;
}

// Cycles from the given one until an end, or until one begins where a step could pass
// 2^31 - 1 (empty). A cycle's end is looked at closely only once the total reaches until_,
// which a landing that needs it lowers to its least: every cycle is then taken by itself.
// Where few landings change anything, a group of draws is taken at once but for those.
inline std::optional<AllocationEnd> Allocation::fast_cycles(std::int64_t& next_cycle)
{
    look_for_run_ = target_is_far();
    until_ = fast_until_;
    skip_idle_ = idle_share * live_count_ < room_count_;
    std::int64_t cycle = next_cycle - 1;
    look_for_run(cycle);
    for (;;) {
        // Skipped landings add nothing, so a cycle's end needs no look only while the total is
        // below until_ (never, at every_end).
        if (skip_idle_ && static_cast<std::int32_t>(total_) < until_) {
            if (!take_group_of_draws(cycle)) {
                if (cycle == cycle_bound_)
                    return AllocationEnd::cycle_bound_reached;
                continue;
            }
        } else {
            for (++cycle;; ++cycle) {
                step(tables_.held[0], tables_.held[1], next_drawn());
                step(tables_.held[1], tables_.held[0], next_drawn());
                if (static_cast<std::int32_t>(total_) >= until_) [[unlikely]]
                    break;
                if (cycle == cycle_bound_) [[unlikely]]
                    return AllocationEnd::cycle_bound_reached;
            }
        }
        const AfterCycle after = look_at_cycle_end(cycle);
        if (after.careful)
            next_cycle = cycle + 1;
        if (after.end || after.careful)
            return after.end;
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
        if (has_room(c) && (stepped(tables_.held[0][c], tables_.held[1][c], tables_.country[c]) != tables_.held[0][c] ||
                            stepped(tables_.held[1][c], tables_.held[0][c], tables_.country[c]) != tables_.held[1][c]))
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
            const Step step_taken =
                first ? careful_step(tables_.held[0], tables_.held[1]) : careful_step(tables_.held[1], tables_.held[0]);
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
