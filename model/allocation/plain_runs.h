// SPDX-License-Identifier: MIT
// Far targets: runs of cycles whose steps are all plain steps of invest, counted at once.
#pragma once

#include "allocation/allocation_rules.h"
#include "allocation/initial_allocation.h"

#include <optional>

namespace quorvane {

// Whether the target is so far from the total that runs of cycles are worth looking for: on
// usual data it is near, and a look would cost more than the cycles it saves.
bool target_is_far(std::int32_t target, std::int64_t total, std::int32_t invest);

// Where the target is far, a long run of cycles from the allocation's state that takes only
// plain steps, if there is one: sure to, or likely to and proved so by counting where its
// draws land (by the generator's jump). The allocation then takes it at once.
std::optional<PlainRun> plain_run(const AllocationView& allocation, const AllocationOptions& options);

} // namespace quorvane
