// SPDX-License-Identifier: MIT
// A child process for tests: its program, arguments, environment and descriptors, and how it ended.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a child is started with. The environment is the caller's, changed by set and unset.
struct ChildOptions {
    std::vector<std::string> arguments; // arguments[0] is the program's path
    std::map<std::string, std::string> set_environment;
    std::vector<std::string> unset_environment;
    std::string working_directory; // empty: the caller's
    bool capture_stdout = false;
    bool silence_stderr = false;
    // Descriptors of the caller given to the child under another number (source, target).
    std::vector<std::pair<int, int>> pass_descriptors;
};

struct ChildExit {
    int status = 0; // as from wait4
    rusage usage{};

    bool exited_with(int code) const;
    std::string describe() const;
    long peak_memory_kib() const { return usage.ru_maxrss; }
};

// The full path of a program found on PATH, or empty.
std::string program_on_path(const std::string& name);

// One child process, killed and reaped at the latest when this object goes, and killed by the
// kernel if the caller dies first, so that a failed or timed-out run leaves nothing behind.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChildProcess(const ChildOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const { return !exit_.has_value(); }

    // Reads the child's standard output until a line equal to line arrives (true) or the
    // output ends or the deadline passes (false).
    bool wait_for_line(const std::string& line, Clock::time_point deadline);

    // The child's next line of standard output, without its line end; empty if the output
    // ends or the deadline passes first.
    std::optional<std::string> next_line(Clock::time_point deadline);

    // The child's exit once it has happened by the deadline; empty if it is still running.
    std::optional<ChildExit> wait_for_exit(Clock::time_point deadline);

    // Asks the child to end (SIGTERM), and kills it if it has not ended by the deadline.
    ChildExit terminate(Clock::time_point deadline);

    // Kills the child if it is still running and reaps it.
    ChildExit kill_and_reap();

private:
    pid_t pid_ = -1;
    int exit_watch_ = -1; // a pidfd, readable once the child has exited
    int stdout_read_ = -1;
    std::string pending_output_;
    std::optional<ChildExit> exit_;
};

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

// The unprivileged account "nobody", which a test running as root becomes so that file
// permissions refuse it something.
constexpr uid_t nobody_user = 65534;
constexpr gid_t nobody_group = 65534;

// Turns the calling process into nobody when it runs as root; an ordinary account is left as
// it is. Returns false when that did not work.
bool drop_privileges();

// Lowers the limit of open files of the calling process.
bool limit_open_files(rlim_t count);
