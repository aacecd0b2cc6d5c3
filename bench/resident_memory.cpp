// SPDX-License-Identifier: MIT
// Reads the calling process's resident pages from /proc/self/smaps by what they hold.
#include "resident_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

class SmapsTally {
public:
    explicit SmapsTally(std::string_view program) : program_(program) {}

    void take_line(std::string_view line)
    {
        if (line.empty())
            return;
        // A mapping's first line starts with its address in lower-case hexadecimal; its fields'
        // lines start with a capital ("Rss:").
        if ((line[0] >= '0' && line[0] <= '9') || (line[0] >= 'a' && line[0] <= 'f')) {
            start_mapping(line);
            return;
        }
        if (line.substr(0, 4) == "Rss:" && into_ != nullptr) {
            const std::size_t digits = line.find_first_not_of(' ', 4);
            long kib = 0;
            if (digits != std::string_view::npos)
                std::from_chars(line.data() + digits, line.data() + line.size(), kib);
            *into_ += kib;
        }
    }

    const ResidentMemory& memory() const { return memory_; }

private:
    void start_mapping(std::string_view line)
    {
        // "start-end perms offset device inode path": the permissions are the second field,
        // and only a path holds a slash.
        const std::size_t space = line.find(' ');
        const std::string_view permissions = space == std::string_view::npos ? "" : line.substr(space + 1, 4);
        const std::size_t slash = line.find('/');
        if (slash == std::string_view::npos)
            into_ = &memory_.anonymous_kib;
        else if (line.substr(slash) != program_)
            into_ = &memory_.other_files_kib;
        else if (permissions.find('x') != std::string_view::npos)
            into_ = &memory_.program_code_kib;
        else
            into_ = &memory_.program_data_kib;
    }

    std::string_view program_;
    ResidentMemory memory_;
    long* into_ = nullptr;
};

} // namespace

ResidentMemory resident_memory_of_this_process()
{
    char program[PATH_MAX];
    const ssize_t program_length = readlink("/proc/self/exe", program, sizeof program);
    SmapsTally tally(std::string_view(program, program_length > 0 ? static_cast<std::size_t>(program_length) : 0));
    const int smaps = open("/proc/self/smaps", O_RDONLY | O_CLOEXEC);
    if (smaps < 0)
        return {};
    char buffer[8192];
    std::size_t kept = 0; // the start of a line that the last read cut
    for (;;) {
        const ssize_t count = read(smaps, buffer + kept, sizeof buffer - kept);
        if (count <= 0)
            break;
        const std::string_view text(buffer, kept + static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
            tally.take_line(text.substr(start, end - start));
            start = end + 1;
        }
        kept = text.size() - start;
        // A line longer than the buffer is no line smaps writes; it is dropped rather than kept.
        if (kept == sizeof buffer)
            kept = 0;
        std::memmove(buffer, buffer + start, kept);
    }
    close(smaps);
    return tally.memory();
}

void print_resident_memory(std::FILE* stream, const ResidentMemory& memory)
{
    std::fprintf(stream, "resident %ld %ld %ld %ld\n", memory.program_code_kib, memory.program_data_kib,
                 memory.other_files_kib, memory.anonymous_kib);
}

std::optional<ResidentMemory> parse_resident_memory(const std::string& line)
{
    ResidentMemory memory;
    if (std::sscanf(line.c_str(), "resident %ld %ld %ld %ld", &memory.program_code_kib, &memory.program_data_kib,
                    &memory.other_files_kib, &memory.anonymous_kib) != 4)
        return std::nullopt;
    return memory;
}
