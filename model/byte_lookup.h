// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace quorvane {

using LookupTable = std::array<std::uint8_t, 64>;

// Which of 64 bytes index a table entry below `bound`: bit p of the result is set when
// table[index[p]] < bound, for p in 0..63, only the lower six bits of an index being looked
// at. With the widest instructions the processor has: the 64 lookups in one permutation of
// the table where it can, byte by byte where it has no vectors to do them with.
std::uint64_t entries_below(const std::uint8_t* index, const LookupTable& table, std::uint8_t bound);

// The ways of working it out, so that tests can compare them: each may only be asked for
// where widest_lookup() is at least as wide.
enum class LookupWidth { bytes = 1, avx2 = 32, avx512 = 64 };
LookupWidth widest_lookup();
std::uint64_t entries_below(const std::uint8_t* index, const LookupTable& table, std::uint8_t bound, LookupWidth width);

} // namespace quorvane
