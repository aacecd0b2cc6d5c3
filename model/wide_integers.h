// SPDX-License-Identifier: MIT
#pragma once

namespace quorvane {

// 128-bit integers, for sums of 64-bit values that must not wrap. They are a GNU extension,
// which g++ and clang both have; __extension__ says it is meant, so that -Wpedantic accepts it.
__extension__ using int128 = __int128;
__extension__ using uint128 = unsigned __int128;

} // namespace quorvane
