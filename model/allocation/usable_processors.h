// SPDX-License-Identifier: MIT
// How many processors this process may keep busy at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// The processors of this process's CPU affinity mask, fewer where its control group, or one
// above it, sets a CPU quota that allows fewer (a quota of 1.5 processors allows one). At
// least 1.
unsigned usable_processors();

// The same from what the system says: the count of the affinity mask, and the text of each
// cpu.max file from the process's control group up ("max 100000", "150000 100000"), or of a
// version-1 group's quota and period in microseconds.
struct ProcessorLimits {
    unsigned affinity = 1;
    std::vector<std::string> cpu_max;
    std::optional<long long> v1_quota_us;
    std::optional<long long> v1_period_us;
};
unsigned usable_processors(const ProcessorLimits& limits);

} // namespace quorvane
