// SPDX-License-Identifier: MIT
// Starting Xvfb on a free display and waiting until it accepts clients.
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Starts Xvfb as a child process and learns its display number through a pipe. The child gets the
// write end as descriptor 3 and reports the number there with a line feed, while the parent reads
// the other end against a deadline. The constructor finishes only once the name is known, and the
// destructor terminates the server.
constexpr int display_report_descriptor = 3;

// Reads the display number that Xvfb writes, followed by a line feed, when it is ready.
std::string read_display_number(int descriptor, ChildProcess& server, ChildProcess::Clock::time_point deadline)
{
    std::string text;
    while (text.find('\n') == std::string::npos) {
        // Worked out afresh on each pass, so interrupted polls and partial reads share one
        // deadline instead of each getting the full timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChildProcess::Clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("Xvfb did not report a display in time");
        pollfd watch{descriptor, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[32];
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of zero is end of file: no write end is open any more, so no number can come.
        if (count <= 0) {
            const ChildExit ended = server.kill_and_reap();
            throw std::runtime_error("Xvfb ended before reporting a display (" + ended.describe() + ")");
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    text.erase(text.find('\n'));
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("Xvfb reported an unexpected display: " + text);
    return text;
}

} // namespace

VirtualDisplay::VirtualDisplay(std::chrono::milliseconds startup_timeout)
{
    const std::string xvfb = program_on_path("Xvfb");
    if (xvfb.empty())
        throw std::runtime_error("Xvfb is not installed (Debian package xvfb)");
    int report[2];
    // Close-on-exec keeps both ends out of executed programs; the write end is handed over through
    // pass_descriptors.
    if (pipe2(report, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));

    ChildOptions options;
    options.arguments = {xvfb,        "-displayfd", std::to_string(display_report_descriptor),
                         "-screen",   "0",          "1280x1024x24",
                         "-nolisten", "tcp",        "-noreset"};
    options.pass_descriptors = {{report[1], display_report_descriptor}};
    options.silence_stderr = true;
    try {
        server_ = std::make_unique<ChildProcess>(options);
    } catch (...) {
        close(report[0]);
        close(report[1]);
        throw;
    }
    // While the parent held this write end, a dead server would give no end of file and the read
    // would wait out the timeout.
    close(report[1]);
    try {
        const std::string number =
            read_display_number(report[0], *server_, ChildProcess::Clock::now() + startup_timeout);
        // Built by size rather than from ":" + number, which trips a false -Wrestrict in GCC 12.
        name_ = std::string(1, ':').append(number);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        close(report[0]);
        throw;
    }
    close(report[0]);
}

VirtualDisplay::~VirtualDisplay()
{
    // A terminated server removes its lock file and socket; a killed one would leave them.
    server_->terminate(ChildProcess::Clock::now() + std::chrono::seconds(5));
}
