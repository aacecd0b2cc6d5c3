// SPDX-License-Identifier: MIT
// The search for the end of a line of the country file, a line feed or an end-of-data mark,
// with vectors of a width the caller chooses.
#pragma once

#include "simd/vector_width.h"

#include <cstddef>
#include <span>

namespace quorvane {

// The two bytes that end a line of the country file.
inline constexpr unsigned char line_feed = 10;
inline constexpr unsigned char end_of_data_mark = 26;

// Offset of the first line feed (10) or end-of-data mark (26) in bytes, or bytes.size() when
// neither is there; no byte past the end is read. `width` is at most widest_vectors().
std::size_t line_end(std::span<const unsigned char> bytes, VectorWidth width);

// The same with the widest vectors the processor has.
std::size_t line_end(std::span<const unsigned char> bytes);

} // namespace quorvane
