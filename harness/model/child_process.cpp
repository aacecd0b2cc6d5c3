// SPDX-License-Identifier: MIT
// Starting a child process with a changed environment and descriptors, and collecting what it printed.
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Reads errno, so call it right after the failed call, before anything else can overwrite it.
std::runtime_error system_failure(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Copies the caller's environment without the names set or unset, then appends the set ones, so no
// name set here appears twice. A name both set and unset ends up set.
std::vector<std::string> child_environment(const ChildOptions& options)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = options.set_environment.contains(name) ||
                              std::find(options.unset_environment.begin(), options.unset_environment.end(), name) !=
                                  options.unset_environment.end();
        if (!replaced)
            result.push_back(text);
    }
    for (const auto& [name, value] : options.set_environment) {
        std::string entry = name;
        entry += '=';
        entry += value;
        result.push_back(std::move(entry));
    }
    return result;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive the result and stay
// unchanged. The closing null is how execve finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int milliseconds_until(ChildProcess::Clock::time_point deadline)
{
    // Rounded up, so that 0.3 ms left waits 1 ms instead of spinning on zero timeouts. A passed
    // deadline gives 0, because a negative timeout would make poll wait without end.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ChildProcess::Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1'000'000));
}

} // namespace

std::string program_on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // `<=` lets a trailing colon count as one last empty entry, which stands for the current
    // directory: "/bin:" tries /bin, then "." with start at 5, the text's size.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        std::string candidate = folder;
        candidate += '/';
        candidate += name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool ChildExit::exited_with(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string ChildExit::describe() const
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

ChildProcess::ChildProcess(const ChildOptions& options)
{
    if (options.arguments.empty())
        throw std::invalid_argument("no program to start");
    // Everything the child needs is prepared before fork, so that the child only calls
    // async-signal-safe functions.
    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> environment = child_environment(options);
    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);
    const char* directory = options.working_directory.empty() ? nullptr : options.working_directory.c_str();

    int output[2] = {-1, -1};
    if (options.capture_stdout && pipe2(output, O_CLOEXEC) != 0)
        throw system_failure("pipe2");
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0)
        throw system_failure("fork");
    if (pid_ == 0) {
        // The parent may have died before this request took hold, and then no signal would come;
        // the changed parent id reveals that.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        // The copy made by dup2 loses close-on-exec, so it survives execve while the pipe's own
        // two descriptors close.
        if (output[1] >= 0 && dup2(output[1], STDOUT_FILENO) < 0)
            _exit(127);
        if (options.silence_stderr) {
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDERR_FILENO) < 0)
                _exit(127);
        }
        for (const auto& [source, target] : options.pass_descriptors) {
            // dup2 onto itself would keep close-on-exec, so clear the flag in that case.
            if (source == target ? fcntl(source, F_SETFD, 0) < 0 : dup2(source, target) < 0)
                _exit(127);
        }
        if (directory != nullptr && chdir(directory) != 0)
            _exit(127);
        // Returns only on failure. A relative program path is resolved after the chdir above. The
        // caller sees a failed step of the child as exit status 127, not as an exception; _exit
        // skips the exit handlers and stdio buffers copied from the parent.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    // While the parent held a write end, reading would never meet the end of the output.
    if (output[1] >= 0)
        close(output[1]);
    stdout_read_ = output[0];
    // Stays -1 if the call fails, which wait_for_exit handles by sleeping between checks.
    exit_watch_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess()
{
    kill_and_reap();
    if (stdout_read_ >= 0)
        close(stdout_read_);
    if (exit_watch_ >= 0)
        close(exit_watch_);
}

bool ChildProcess::wait_for_line(const std::string& line, Clock::time_point deadline)
{
    // Lines before the match are consumed and lost to later calls; the one deadline covers the
    // whole search.
    for (;;) {
        const std::optional<std::string> got = next_line(deadline);
        if (!got)
            return false;
        if (*got == line)
            return true;
    }
}

std::optional<std::string> ChildProcess::next_line(Clock::time_point deadline)
{
    if (stdout_read_ < 0)
        throw std::logic_error("the child's output is not captured");
    for (;;) {
        // One read can bring more than one line: from "a\nb" this returns a, and b waits in
        // pending_output_, across a passed deadline too, until its line end arrives.
        const std::size_t end = pending_output_.find('\n');
        if (end != std::string::npos) {
            std::string got = pending_output_.substr(0, end);
            pending_output_.erase(0, end + 1);
            return got;
        }
        pollfd watch{stdout_read_, POLLIN, 0};
        const int ready = poll(&watch, 1, milliseconds_until(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t count = read(stdout_read_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        pending_output_.append(buffer, static_cast<std::size_t>(count));
    }
}

std::optional<ChildExit> ChildProcess::wait_for_exit(Clock::time_point deadline)
{
    // A child can be reaped only once, so its exit is kept in exit_ and later calls return it. The
    // check comes before the deadline test, so a past deadline still asks once.
    while (!exit_) {
        ChildExit result;
        const pid_t got = wait4(pid_, &result.status, WNOHANG, &result.usage);
        if (got == pid_) {
            exit_ = result;
            break;
        }
        if (got < 0 && errno != EINTR)
            throw system_failure("wait4");
        if (Clock::now() >= deadline)
            return std::nullopt;
        if (exit_watch_ >= 0) {
            pollfd watch{exit_watch_, POLLIN, 0};
            poll(&watch, 1, milliseconds_until(deadline));
        } else {
            // Kernels before 5.3 have no pidfd: poll the exit instead.
            usleep(1000);
        }
    }
    return exit_;
}

ChildExit ChildProcess::terminate(Clock::time_point deadline)
{
    // An unreaped child keeps its pid, so without a recorded exit the signal cannot reach an
    // unrelated process.
    if (!exit_)
        kill(pid_, SIGTERM);
    if (const std::optional<ChildExit> ended = wait_for_exit(deadline))
        return *ended;
    return kill_and_reap();
}

ChildExit ChildProcess::kill_and_reap()
{
    if (!exit_) {
        kill(pid_, SIGKILL);
        ChildExit result;
        while (wait4(pid_, &result.status, 0, &result.usage) < 0 && errno == EINTR) {
        }
        exit_ = result;
    }
    return *exit_;
}

bool drop_privileges()
{
    if (geteuid() != 0)
        return true;
    // Groups go first because setuid gives up the right to change them.
    return setgroups(0, nullptr) == 0 && setgid(nobody_group) == 0 && setuid(nobody_user) == 0 &&
           geteuid() == nobody_user;
}

bool limit_open_files(rlim_t count)
{
    // The hard limit drops too, so an unprivileged process cannot raise it again.
    const rlimit limit{count, count};
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
