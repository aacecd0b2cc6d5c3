// SPDX-License-Identifier: MIT
// A FIFO fed by a thread of the test, endlessly or falling silent.
#include "fifo_feeder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <utility>

FifoFeeder::FifoFeeder(const std::filesystem::path& fifo, std::string first, bool endless)
{
    fd_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // Started only once the FIFO is open, so a failed open leaves no thread and opened() false.
    // The closure owns `first`, which `pending` views.
    feed_ = std::thread([this, first = std::move(first), endless] {
        const std::string chunk(4096, 'x');
        std::string_view pending = first;
        while (!stop_) {
            if (pending.empty() && endless)
                pending = chunk;
            pollfd watched{fd_, POLLOUT, 0};
            // The 10 ms limit lets the loop notice stop_ even while the FIFO is full.
            if (pending.empty() || ::poll(&watched, 1, 10) <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
                continue;
            }
            // A write may take only part, and the rest stays pending.
            const ssize_t count = ::write(fd_, pending.data(), pending.size());
            if (count > 0)
                pending.remove_prefix(static_cast<std::size_t>(count));
        }
    });
}

FifoFeeder::~FifoFeeder()
{
    // The thread must be joined before the close, since it still uses fd_.
    stop_ = true;
    if (feed_.joinable())
        feed_.join();
    if (fd_ >= 0)
        ::close(fd_);
}
