// SPDX-License-Identifier: MIT
// The names of an export's hidden new files and the sweep of those whose program is gone.
#include "leftover_new_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <limits>
#include <memory>

namespace quorvane {

namespace {

// Shared by the builder and the parser below, so names made and names recognised stay in step.
constexpr std::string_view new_suffix = ".new";

// Whether the process id names a process that exists, whoever owns it.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

struct CloseFolder {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

} // namespace

// For final name "out.txt", pid 412 and attempt 0 this gives ".out.txt.412-0.new"; new_file_maker
// takes exactly this layout apart, so the two must change together.
std::string new_file_name(std::string_view final_name, pid_t pid, int attempt)
{
    std::string name = ".";
    name += final_name;
    name += '.';
    name += std::to_string(pid);
    name += '-';
    name += std::to_string(attempt);
    name += new_suffix;
    return name;
}

// Peels the layout from both ends: with "out.txt", ".out.txt.412-0.new" shrinks to ".412-0.new",
// then "412-0", and yields 412. A file of "out.txt.bak" leaves "bak.412-0", which fails the digit
// check.
std::optional<pid_t> new_file_maker(std::string_view name, std::string_view final_name)
{
    if (name.size() < 2 || name[0] != '.' || name.substr(1, final_name.size()) != final_name)
        return std::nullopt;
    name.remove_prefix(1 + final_name.size());
    if (name.empty() || name[0] != '.' || !name.ends_with(new_suffix))
        return std::nullopt;
    // If only ".new" is left, the count wraps round and substr clips to "new", which has no dash
    // and is refused below.
    name = name.substr(1, name.size() - 1 - new_suffix.size()); // "<pid>-<attempt>"
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size())
        return std::nullopt;
    // Needed because from_chars accepts a minus sign; it also refuses a second dash, which falls
    // in the attempt part.
    const auto all_digits = [](std::string_view digits) {
        return digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1)))
        return std::nullopt;
    long long pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    // Only a real process id: 0 and negative ids name process groups to kill(2).
    if (error != std::errc() || end != name.data() + dash || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

void remove_leftover_new_files(std::string_view final_name)
{
    const std::unique_ptr<DIR, CloseFolder> folder(::opendir("."));
    if (!folder)
        return;
    const pid_t own = ::getpid();
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::optional<pid_t> maker = new_file_maker(entry->d_name, final_name);
        // Files bearing this process's own id count as leftovers, so the sweep must run before
        // this process makes its own new file for final_name.
        if (!maker || (*maker != own && process_exists(*maker)))
            continue;
        struct stat status {};
        // lstat judges a symbolic link itself, not its target, so links are left alone.
        if (::lstat(entry->d_name, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != user)
            continue;
        ::unlink(entry->d_name);
    }
}

} // namespace quorvane
