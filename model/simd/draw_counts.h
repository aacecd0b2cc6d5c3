// SPDX-License-Identifier: MIT
// Counts of a long run of the generator's draws, in given ranges of seeds or by the pair of
// countries each cycle draws, made with vectors of a given width.
#pragma once

#include "simd/vector_width.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvane {

// The seeds from `from` on, `size` of them, modulo 2^32: 0 < size < 2^32 - 2^16.
struct SeedRange {
    std::uint32_t from = 0;
    std::uint32_t size = 0;
};

// Draws counted apart for the first and the second draw of each cycle.
struct DrawCounts {
    std::int64_t first = 0;
    std::int64_t second = 0;
};

// For each range, how many of the draws of `cycles` cycles of two draws (0 <= cycles <= 2^30)
// from `seed` leave the generator's seed in it; the counts are added to `counts`, one per
// range. Ranges with the same `from`, given one after the other, are counted together at less
// cost. With vectors of the given width, at most widest_vectors().
void count_draws_in_ranges(std::uint32_t seed, std::int64_t cycles, std::span<const SeedRange> ranges,
                           std::span<DrawCounts> counts, VectorWidth width);

// Pairs of drawn indices (country less one), the first draw's in the upper bits: 64 rows, of
// which 50 are used.
inline constexpr std::size_t pair_row = 64;
inline constexpr std::size_t drawn_pairs = 50 * pair_row;

// Adds to pairs[first * pair_row + second] the cycles of `cycles` (0 <= cycles <= 2^30) from
// `seed` whose draws are the indices first and second; with vectors of the given width.
void count_draw_pairs(std::uint32_t seed, std::int64_t cycles, std::span<std::uint32_t, drawn_pairs> pairs,
                      VectorWidth width);

} // namespace quorvane
