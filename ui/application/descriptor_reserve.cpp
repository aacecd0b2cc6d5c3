// SPDX-License-Identifier: MIT
// The reserve of descriptors on /dev/null, and the count of those the start-up needs free.
#include "descriptor_reserve.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace descriptor_reserve {

namespace {

// The process's one reserve: descriptors are the process's, so is what keeps some back.
std::array<int, held> reserve = [] {
    std::array<int, held> none{};
    none.fill(-1);
    return none;
}();

constexpr int needed = start_up_needs + held;

bool is_free(int descriptor) { return fcntl(descriptor, F_GETFD) == -1 && errno == EBADF; }

rlim_t open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return RLIM_INFINITY;
    return limit.rlim_cur;
}

// The lowest limit under which `needed` descriptors are still free: one past the last of them.
rlim_t smallest_limit()
{
    int free_found = 0;
    int descriptor = 0;
    for (; free_found < needed; ++descriptor) {
        if (is_free(descriptor))
            ++free_found;
    }
    return static_cast<rlim_t>(descriptor);
}

} // namespace

bool enough_to_start() { return open_file_limit() >= smallest_limit(); }

QString too_few_message()
{
    return QStringLiteral("quorvane : la limite de fichiers ouverts (%1) est trop basse pour jouer ; "
                          "il en faut au moins %2 (ulimit -n %2).")
        .arg(static_cast<qulonglong>(open_file_limit()))
        .arg(static_cast<qulonglong>(smallest_limit()));
}

void take()
{
    int source = -1;
    for (int& descriptor : reserve) {
        if (descriptor >= 0)
            continue;
        descriptor = source < 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : fcntl(source, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
            return;
        source = descriptor;
    }
}

void release()
{
    for (int& descriptor : reserve) {
        if (descriptor >= 0)
            close(descriptor);
        descriptor = -1;
    }
}

} // namespace descriptor_reserve
