// SPDX-License-Identifier: MIT
#pragma once

#include "game_state.h"
#include "random_generator.h"
#include "simd/vector_width.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvane {

// A batch of the generator's draws made ahead, as the indices (country less one) they draw:
// a multiple of 64 draws, so that batches split into whole groups of 64 and whole cycles.
inline constexpr std::size_t draws_ahead = 256;
using DrawnAhead = std::array<std::uint8_t, draws_ahead>;

// The indices of the next draws_ahead draws of `from`, made in lanes side by side instead of one
// after the other as the generator's chain of multiplications would: with the widest vectors
// the processor has, or with the given width (tests compare them). The generator goes by value
// so that no caller's address leaves it: a caller's running values then stay in registers.
void draw_ahead(RandomGenerator from, DrawnAhead& drawn);
void draw_ahead(RandomGenerator from, DrawnAhead& drawn, VectorWidth width);

} // namespace quorvane
