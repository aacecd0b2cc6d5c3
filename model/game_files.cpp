// SPDX-License-Identifier: MIT
#include "game_files.h"

#include "country_data_file.h"
#include "file_errors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorvane {

namespace {

constexpr const char* breakdown_file_name = "transmis.txt";

// Opened non-blocking, so that a FIFO of that name without a writer cannot hang the open;
// reads then block again, so that a FIFO with a writer is read to its end.
int open_for_reading(const char* name)
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw file_error(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error_number = errno;
        ::close(fd);
        throw file_error(error_number);
    }
    return fd;
}

} // namespace

CountryDataFile::CountryDataFile() : fd_(open_for_reading(country_data_file_name.data())) {}

CountryDataFile::~CountryDataFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::span<const unsigned char> CountryDataFile::next_block()
{
    for (;;) {
        const ssize_t count = ::read(fd_, buffer_, sizeof buffer_);
        if (count >= 0)
            return {buffer_, static_cast<std::size_t>(count)};
        if (errno != EINTR)
            throw file_error(errno);
    }
}

void CountryDataFile::close()
{
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR)
        throw file_error(errno);
}

// The descriptor is released before any failure is raised.
void write_breakdown_file(std::string_view bytes)
{
    const int fd = ::open(breakdown_file_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw file_error(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error_number = errno;
            ::close(fd);
            throw file_error(error_number);
        }
        written += static_cast<std::size_t>(count);
    }
    if (::close(fd) != 0)
        throw file_error(errno);
}

std::unique_ptr<ByteSource> MemoryFiles::open_country_data() { return std::make_unique<MemorySource>(country_data); }

} // namespace quorvane
