// SPDX-License-Identifier: MIT
// Pieces of work run side by side on threads, the caller's own among them.
#pragma once

#include "allocation/initial_allocation.h"

#include <cstddef>
#include <functional>

namespace quorvane {

// Runs work(k) for every k below `count`: work(0) on the calling thread, each other on a
// thread of its own started by `start` (std::thread when empty); a thread that cannot be
// started leaves its work to the caller. Returns when all of it is done.
void run_side_by_side(std::size_t count, const std::function<void(std::size_t)>& work, ThreadStart start);

} // namespace quorvane
