// SPDX-License-Identifier: MIT
// Counts of a run's draws, in ranges of seeds or by the pair of countries each cycle draws, by
// the generator's jump of 2^16 draws: it leaves the lower half of a seed as it is and moves the
// upper half on by a step that depends only on that lower half. The draws 2^16 apart then form,
// in 16 bits, a sequence that moves on by additions, and a vector of 16-bit lanes tests many of
// them at once.
#include "simd/draw_counts.h"

#include "game_state.h"
#include "random_generator.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quorvane {

namespace {

constexpr int stride_bits = 16;
constexpr std::uint64_t stride = std::uint64_t{1} << stride_bits;
constexpr RandomGenerator::Jump by_stride = RandomGenerator::jump_of(stride);
// scale = 1 + 2^18 u and shift = 2^16 v: x -> scale x + shift adds (scale - 1) x + shift, a
// multiple of 2^16 that depends only on the lower bits of x, which stay as they are.
static_assert((by_stride.scale & 0x3FFFFu) == 1 && (by_stride.shift & 0xFFFFu) == 0);

// The upper-half step of the stride from a seed.
constexpr std::uint32_t upper_step(std::uint32_t seed)
{
    return ((by_stride.scale - 1) * seed + by_stride.shift) >> 16;
}
constexpr bool strides_move_upper_halves_on(std::uint32_t seed)
{
    const std::uint32_t next = by_stride(seed);
    return (next & 0xFFFFu) == (seed & 0xFFFFu) && (next >> 16) == ((seed >> 16) + upper_step(seed)) % 65536u &&
           upper_step(next) == upper_step(seed);
}
static_assert(std::ranges::all_of(std::array{0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x8000FFFFu},
                                  strides_move_upper_halves_on));

// The vectors of one width: n lanes of 16 bits, and the same bits as n / 2 lanes of 32 (the
// compiler takes no vector size that depends on a template's parameter).
template <std::size_t bytes>
struct Lanes;
template <>
struct Lanes<16> {
    static constexpr std::size_t n = 8;
    using U16 = std::uint16_t __attribute__((vector_size(16)));
    using I16 = std::int16_t __attribute__((vector_size(16)));
    using U32 = std::uint32_t __attribute__((vector_size(16)));
};
template <>
struct Lanes<32> {
    static constexpr std::size_t n = 16;
    using U16 = std::uint16_t __attribute__((vector_size(32)));
    using I16 = std::int16_t __attribute__((vector_size(32)));
    using U32 = std::uint32_t __attribute__((vector_size(32)));
};

// Ranges of one `from` counted together: at most this many, so that their lanes stay in the
// sixteen vector registers of x86-64 with the sequence and its step.
constexpr std::size_t most_together = 6;

// What a block of N consecutive draws of the first stride needs, as 16-bit lanes: lane j holds
// the draw of the block's j-th, so even lanes are first draws of cycles and odd lanes second.
template <typename L>
struct Block {
    typename L::U32 even_seeds; // the seeds of lanes 0, 2, 4... as 32-bit lanes
    typename L::U32 odd_seeds;  // of lanes 1, 3, 5...
    typename L::U16 step;       // of the upper halves, at each stride
    typename L::U16 extra;      // all ones in lanes that make one more draw than the others
};

// Two sets of 32-bit lanes, the even ones and the odd ones, as 16-bit lanes in order: the
// lower halves (or with `upper` the upper halves) of each. (Vectors go by reference: one
// returned by value would be returned differently by code built for other processors.)
template <typename L>
[[gnu::always_inline]] inline void set_halves(const typename L::U32& even, const typename L::U32& odd, bool upper,
                                              typename L::U16& halves)
{
    const typename L::U32 both = upper ? (even >> 16) | (odd & 0xFFFF0000u) : (even & 0xFFFFu) | (odd << 16);
    halves = reinterpret_cast<typename L::U16>(both);
}

// Counts, in each lane, the draws of `steps` strides (one more in the lanes of `extra`) whose
// seed less `from` is below each range's size; adds them to the even and odd sums. The strides
// go round `chains` sequences of them side by side, so that few ranges still give the
// processor additions that do not wait on one another.
template <typename L, std::size_t together, std::size_t chains>
[[gnu::always_inline]] inline void count_together(const Block<L>& block, std::uint64_t steps, std::uint32_t from,
                                                  const SeedRange* ranges, typename L::U32* even_sums,
                                                  typename L::U32* odd_sums)
{
    using U16 = typename L::U16;
    using I16 = typename L::I16;
    constexpr std::uint16_t bias = 0x8000; // unsigned order as the signed comparisons see it
    const typename L::U32 even = block.even_seeds - from;
    const typename L::U32 odd = block.odd_seeds - from;
    std::array<U16, chains> upper{};
    set_halves<L>(even, odd, true, upper[0]);
    upper[0] ^= bias;
    for (std::size_t c = 1; c < chains; ++c)
        upper[c] = upper[c - 1] + block.step;
    const U16 chains_step = block.step * static_cast<std::uint16_t>(chains);
    U16 lower_halves{};
    set_halves<L>(even, odd, false, lower_halves);
    const auto lower = reinterpret_cast<I16>(lower_halves ^ bias);
    // seed - from < size when its upper half is below size's, plus one if its lower half is below size's.
    std::array<I16, together> below{};
    for (std::size_t k = 0; k < together; ++k) {
        const auto lower_below =
            reinterpret_cast<U16>(lower < static_cast<std::int16_t>((ranges[k].size & 0xFFFFu) ^ bias));
        below[k] = reinterpret_cast<I16>((static_cast<std::uint16_t>(ranges[k].size >> 16) - lower_below) ^ bias);
    }
    // A comparison's lanes are all ones where it holds: taking them off counts up.
    const auto count_at = [&](std::array<U16, together>& count, const U16& at, const U16& lanes) {
#pragma GCC unroll 6
        for (std::size_t k = 0; k < together; ++k)
            count[k] -= reinterpret_cast<U16>(below[k] > reinterpret_cast<I16>(at)) & lanes;
    };
    const U16 all = ~U16{};
    std::array<std::array<U16, together>, chains> count{};
    for (std::uint64_t round = 0; round < steps / chains; ++round) {
#pragma GCC unroll 4
        for (std::size_t c = 0; c < chains; ++c) {
            count_at(count[c], upper[c], all);
            upper[c] += chains_step;
        }
    }
    const std::size_t left = steps % chains;
    for (std::size_t c = 0; c < left; ++c)
        count_at(count[c], upper[c], all);
    count_at(count[0], upper[left], block.extra); // the stride after the last
    for (std::size_t k = 0; k < together; ++k) {
        U16 sum = count[0][k];
        for (std::size_t c = 1; c < chains; ++c)
            sum += count[c][k];
        const auto both = reinterpret_cast<typename L::U32>(sum);
        even_sums[k] += both & 0xFFFFu;
        odd_sums[k] += both >> 16;
    }
}

// Counts a block's draws in ranges of one `from`, at most most_together of them from `first`.
template <typename L>
[[gnu::always_inline]] inline void count_block_from(const Block<L>& block, std::uint64_t steps, std::size_t together,
                                                    const SeedRange* first, typename L::U32* even_sums,
                                                    typename L::U32* odd_sums)
{
    const std::uint32_t from = first->from;
    switch (together) {
    case 1:
        count_together<L, 1, 4>(block, steps, from, first, even_sums, odd_sums);
        break;
    case 2:
        count_together<L, 2, 2>(block, steps, from, first, even_sums, odd_sums);
        break;
    case 3:
        count_together<L, 3, 1>(block, steps, from, first, even_sums, odd_sums);
        break;
    case 4:
        count_together<L, 4, 1>(block, steps, from, first, even_sums, odd_sums);
        break;
    case 5:
        count_together<L, 5, 1>(block, steps, from, first, even_sums, odd_sums);
        break;
    default:
        count_together<L, most_together, 1>(block, steps, from, first, even_sums, odd_sums);
        break;
    }
}

// Runs count(block, steps) for each block of the first stride of a run of `cycles` cycles from
// `seed`: draw r of the run is the (r mod 2^16)-th draw of the first stride, moved on r / 2^16
// strides, so each block's lanes make `steps` strides, and those of `extra` one more.
template <typename L, typename Count>
[[gnu::always_inline]] inline void for_each_block(std::uint32_t seed, std::int64_t cycles, const Count& count)
{
    constexpr std::size_t n = L::n;
    constexpr RandomGenerator::Jump by_block = RandomGenerator::jump_of(n);
    constexpr std::uint16_t bias = 0x8000;
    const auto draws = 2 * static_cast<std::uint64_t>(cycles);
    const std::uint64_t steps = draws >> stride_bits;
    const auto longer = static_cast<std::uint32_t>(draws & (stride - 1)); // draws of the first stride with one more
    const std::uint64_t blocks = (std::min(draws, stride) + n - 1) / n;
    Block<L> block{};
    typename L::U16 index{}; // of each lane's draw in the first stride
    for (std::size_t j = 0; j < n / 2; ++j) {
        block.even_seeds[j] = RandomGenerator::jump_of(2 * j + 1)(seed);
        block.odd_seeds[j] = RandomGenerator::jump_of(2 * j + 2)(seed);
    }
    for (std::size_t j = 0; j < n; ++j)
        index[j] = static_cast<std::uint16_t>(j);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        const typename L::U32 even_step = (by_stride.scale - 1) * block.even_seeds + by_stride.shift;
        const typename L::U32 odd_step = (by_stride.scale - 1) * block.odd_seeds + by_stride.shift;
        set_halves<L>(even_step, odd_step, true, block.step);
        block.extra = reinterpret_cast<typename L::U16>(reinterpret_cast<typename L::I16>(index ^ bias) <
                                                        static_cast<std::int16_t>(longer ^ bias));
        count(block, steps);
        block.even_seeds = by_block.scale * block.even_seeds + by_block.shift;
        block.odd_seeds = by_block.scale * block.odd_seeds + by_block.shift;
        index += static_cast<std::uint16_t>(n);
    }
}

constexpr std::size_t chunk = 64;

// count_draws_in_ranges for at most `chunk` ranges.
template <typename L>
[[gnu::always_inline]] inline void count_chunk_on(std::uint32_t seed, std::int64_t cycles,
                                                  std::span<const SeedRange> ranges, std::span<DrawCounts> counts)
{
    using U32 = typename L::U32;
    constexpr std::size_t n = L::n;
    // Sums in 32-bit lanes, of at most chunk ranges at a time: a thread counting them has no
    // memory to ask for.
    std::array<U32, chunk> even_sums{};
    std::array<U32, chunk> odd_sums{};
    for_each_block<L>(seed, cycles, [&](const Block<L>& block, std::uint64_t steps) {
        for (std::size_t k = 0; k < ranges.size();) {
            std::size_t together = 1;
            while (together < most_together && k + together < ranges.size() &&
                   ranges[k + together].from == ranges[k].from)
                ++together;
            count_block_from<L>(block, steps, together, &ranges[k], &even_sums[k], &odd_sums[k]);
            k += together;
        }
    });
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        for (std::size_t j = 0; j < n / 2; ++j) {
            counts[k].first += even_sums[k][j];
            counts[k].second += odd_sums[k][j];
        }
    }
}

template <typename L>
[[gnu::always_inline]] inline void count_on(std::uint32_t seed, std::int64_t cycles, std::span<const SeedRange> ranges,
                                            std::span<DrawCounts> counts)
{
    for (std::size_t k = 0; k < ranges.size(); k += chunk) {
        const std::size_t size = std::min(chunk, ranges.size() - k);
        count_chunk_on<L>(seed, cycles, ranges.subspan(k, size), counts.subspan(k, size));
    }
}

// The pairs of drawn indices of the cycles of a block's `steps` strides (and of one more in the
// cycles of `extra`), added to `pairs`. A 32-bit lane holds a cycle's two draws, the first in
// its lower half: the index of a seed of upper half h and lower half l is (50 h + (50 l >> 16))
// >> 16, in which only h moves on from stride to stride.
template <typename L>
[[gnu::always_inline]] inline void count_block_pairs(const Block<L>& block, std::uint64_t steps,
                                                     std::span<std::uint32_t, drawn_pairs> pairs)
{
    using U32 = typename L::U32;
    constexpr std::size_t cycles = L::n / 2;
    typename L::U16 upper{};
    set_halves<L>(block.even_seeds, block.odd_seeds, true, upper);
    const U32 first_carry = ((block.even_seeds & 0xFFFFu) * countries) >> 16;
    const U32 second_carry = ((block.odd_seeds & 0xFFFFu) * countries) >> 16;
    const auto count_pairs_at = [&](std::size_t cycles_counted) {
        const auto both = reinterpret_cast<U32>(upper);
        const U32 first = ((both & 0xFFFFu) * countries + first_carry) >> 16;
        const U32 second = ((both >> 16) * countries + second_carry) >> 16;
        const U32 pair = first * pair_row + second;
        for (std::size_t j = 0; j < cycles_counted; ++j)
            ++pairs[pair[j]];
    };
    for (std::uint64_t s = 0; s < steps; ++s) {
        count_pairs_at(cycles);
        upper += block.step;
    }
    std::size_t extra = 0;
    while (extra < cycles && block.extra[2 * extra] != 0)
        ++extra;
    count_pairs_at(extra);
}

template <typename L>
[[gnu::always_inline]] inline void count_pairs_on(std::uint32_t seed, std::int64_t cycles,
                                                  std::span<std::uint32_t, drawn_pairs> pairs)
{
    for_each_block<L>(seed, cycles,
                      [&](const Block<L>& block, std::uint64_t steps) { count_block_pairs<L>(block, steps, pairs); });
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void count_pairs_with_avx2(std::uint32_t seed, std::int64_t cycles,
                                                   std::span<std::uint32_t, drawn_pairs> pairs)
{
    count_pairs_on<Lanes<32>>(seed, cycles, pairs);
}
#endif

void count_pairs_with_16_bytes(std::uint32_t seed, std::int64_t cycles, std::span<std::uint32_t, drawn_pairs> pairs)
{
    count_pairs_on<Lanes<16>>(seed, cycles, pairs);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void count_with_avx2(std::uint32_t seed, std::int64_t cycles, std::span<const SeedRange> ranges,
                                             std::span<DrawCounts> counts)
{
    count_on<Lanes<32>>(seed, cycles, ranges, counts);
}
#endif

// 16-byte vectors, which every x86-64 processor has (SSE2); elsewhere the compiler makes them
// of what the processor has, or lane by lane.
void count_with_16_bytes(std::uint32_t seed, std::int64_t cycles, std::span<const SeedRange> ranges,
                         std::span<DrawCounts> counts)
{
    count_on<Lanes<16>>(seed, cycles, ranges, counts);
}

} // namespace

void count_draws_in_ranges(std::uint32_t seed, std::int64_t cycles, std::span<const SeedRange> ranges,
                           std::span<DrawCounts> counts, VectorWidth width)
{
#if defined(__x86_64__)
    if (width >= VectorWidth::avx2) {
        count_with_avx2(seed, cycles, ranges, counts);
        return;
    }
#endif
    (void)width;
    count_with_16_bytes(seed, cycles, ranges, counts);
}

void count_draw_pairs(std::uint32_t seed, std::int64_t cycles, std::span<std::uint32_t, drawn_pairs> pairs,
                      VectorWidth width)
{
#if defined(__x86_64__)
    if (width >= VectorWidth::avx2) {
        count_pairs_with_avx2(seed, cycles, pairs);
        return;
    }
#endif
    (void)width;
    count_pairs_with_16_bytes(seed, cycles, pairs);
}

} // namespace quorvane
