// SPDX-License-Identifier: MIT
// The processors this process may use: its affinity mask and its control groups' CPU quotas.
#include "allocation/usable_processors.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace quorvane {

namespace {

// Whole processors in a quota of `quota` per `period`, or nothing for no quota.
std::optional<unsigned> processors_in(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    // Division rounds down, so 150000 per 100000 gives 1, and 50000 per 100000 gives 0, which the
    // clamp raises to 1; its upper bound keeps the cast within unsigned.
    return static_cast<unsigned>(std::clamp<long long>(quota / period, 1, 1 << 20));
}

// Empty when the file cannot be opened, which the caller treats like a group without a quota.
std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Nothing when the file is missing or does not start with a number; a negative value is returned
// as it stands, for processors_in to turn down.
std::optional<long long> file_number(const std::string& path)
{
    std::ifstream in(path);
    long long value = 0;
    if (in >> value)
        return value;
    return std::nullopt;
}

} // namespace

unsigned usable_processors(const ProcessorLimits& limits)
{
    // hardware_concurrency may answer 0 when it cannot tell; starting from 1, and with every quota
    // giving at least 1, the minimum never reaches 0.
    unsigned usable = std::max(limits.affinity, 1u);
    for (const std::string& text : limits.cpu_max) {
        std::istringstream in(text);
        std::string quota;
        long long period = 0;
        if (in >> quota >> period && quota != "max") {
            long long value = 0;
            // Text that is no number leaves value at 0, which processors_in takes as no quota.
            std::istringstream(quota) >> value;
            if (const std::optional<unsigned> quota_processors = processors_in(value, period))
                usable = std::min(usable, *quota_processors);
        }
    }
    if (limits.v1_quota_us && limits.v1_period_us) {
        if (const std::optional<unsigned> quota_processors = processors_in(*limits.v1_quota_us, *limits.v1_period_us))
            usable = std::min(usable, *quota_processors);
    }
    return usable;
}

unsigned usable_processors()
{
    ProcessorLimits limits;
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // The call fails where the kernel's mask is larger than cpu_set_t, so the hardware's count
    // stands in.
    limits.affinity = sched_getaffinity(0, sizeof mask, &mask) == 0 ? static_cast<unsigned>(CPU_COUNT(&mask))
                                                                    : std::thread::hardware_concurrency();
    // Version 2: "0::/path" names the group; it and each group above it may set a quota.
    std::istringstream groups(file_text("/proc/self/cgroup"));
    for (std::string line; std::getline(groups, line);) {
        if (line.rfind("0::", 0) != 0)
            continue;
        std::string group = line.substr(3);
        for (;;) {
            const std::string text =
                file_text("/sys/fs/cgroup" + group + (group.ends_with('/') ? "" : "/") + "cpu.max");
            if (!text.empty())
                limits.cpu_max.push_back(text);
            // "/a/b" is followed by "/a", then "/"; the size test must end the loop there, since
            // "/" would be cut to "/" again forever.
            const std::size_t slash = group.find_last_of('/');
            if (group.size() <= 1 || slash == std::string::npos)
                break;
            group = slash == 0 ? "/" : group.substr(0, slash);
        }
    }
    limits.v1_quota_us = file_number("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    limits.v1_period_us = file_number("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
#else
    limits.affinity = std::thread::hardware_concurrency();
#endif
    return usable_processors(limits);
}

} // namespace quorvane
