// SPDX-License-Identifier: MIT
#pragma once

#include "simd/vector_width.h"

#include <array>
#include <cstdint>

namespace quorvane {

using LookupTable = std::array<std::uint8_t, 64>;

// Which of 64 bytes index a table entry below `bound`: bit p of the result is set when
// table[index[p]] < bound, for p in 0..63, only the lower six bits of an index being looked
// at. With the widest instructions the processor has: the 64 lookups in one permutation of
// the table where it can, byte by byte where it has no vectors to do them with.
std::uint64_t entries_below(const std::uint8_t* index, const LookupTable& table, std::uint8_t bound);

// The same with vectors of the given width, so that tests can compare the widths.
std::uint64_t entries_below(const std::uint8_t* index, const LookupTable& table, std::uint8_t bound, VectorWidth width);

} // namespace quorvane
