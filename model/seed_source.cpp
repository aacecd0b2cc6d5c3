// SPDX-License-Identifier: MIT
// The seeds of new games, from the system's monotonic clock.
#include "seed_source.h"

#include <chrono>

namespace quorvane {

// Narrows the steady clock's tick count to a seed; going through unsigned keeps it modulo 2^32.
std::uint32_t clock_seed()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks));
}

} // namespace quorvane
