// SPDX-License-Identifier: MIT
// The hidden names of an export's new files, and the sweep of those that programs now gone left.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The hidden name of an export's new file beside final_name: ".<final_name>.<pid>-<attempt>.new",
// unique to the process that makes it.
std::string new_file_name(std::string_view final_name, pid_t pid, int attempt);

// The process id in a name made by new_file_name for final_name, or nothing for any other name.
std::optional<pid_t> new_file_maker(std::string_view name, std::string_view final_name);

// Removes from the current directory the new files beside final_name that exports of programs
// now gone left behind (a kill or a power loss between their making and their rename). A file
// goes only when it is a regular file of this user (never a link, never followed) and its maker
// is no live process: either no process has its id, or the id is this process's own, which can
// only be an earlier program's, since this one makes its new file after the sweep and removes
// it on every failure. An id that a live process holds again keeps its file until that process
// ends. Best effort: a folder that cannot be read is left as it is and nothing is raised.
void remove_leftover_new_files(std::string_view final_name);

} // namespace quorvane
