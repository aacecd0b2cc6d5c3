// SPDX-License-Identifier: MIT
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// Runs body in a forked child and returns its exit code (128 + the signal if it was killed),
// so that a test can change what the process may do without affecting the test runner.
template <class Body>
int run_in_child(Body body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int code = 100;
        try {
            code = body();
        } catch (...) {
            code = 101;
        }
        _exit(code);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Turns the calling process into the unprivileged user "nobody": tests run as root, for whom
// file permissions would not refuse anything. Returns false when that did not work.
inline bool drop_privileges()
{
    constexpr gid_t nobody_group = 65534;
    constexpr uid_t nobody_user = 65534;
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setgid(nobody_group) == 0 && setuid(nobody_user) == 0 &&
           geteuid() == nobody_user;
}

// Lowers the limit of open files of the calling process.
inline bool limit_open_files(rlim_t count)
{
    const rlimit limit{count, count};
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
