// SPDX-License-Identifier: MIT
// Far targets: runs of cycles whose steps are all plain steps of invest, counted at once.
#pragma once

#include "allocation/allocation_rules.h"
#include "allocation/initial_allocation.h"

namespace quorvane {

// Whether the target is so far that runs of cycles are worth looking for: on usual data it is
// near, and a look would cost more than the cycles it saves.
bool target_is_far(const AllocationByTheRules& allocation);

// The allocation to its end as the rules take it, but that wherever a long run of cycles is
// sure, or likely and then proved, to take only plain steps, it is taken at once: where its
// draws land is counted (the generator's jump), and each country gets its landings' steps.
AllocationEnd run_with_plain_runs(AllocationByTheRules& allocation, const AllocationOptions& options);

} // namespace quorvane
