// SPDX-License-Identifier: MIT
// Where each new game takes its random seed from.
#pragma once

#include <cstdint>
#include <functional>

namespace quorvane {

// Where each new game takes its random seed from.
using SeedSource = std::function<std::uint32_t()>;

// The low 32 bits of the system's monotonic high-resolution clock.
std::uint32_t clock_seed();

} // namespace quorvane
