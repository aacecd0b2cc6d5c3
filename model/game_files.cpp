// SPDX-License-Identifier: MIT
#include "game_files.h"

#include "country_data_file.h"
#include "file_errors.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvane {

namespace {

constexpr const char* breakdown_file_name = "transmis.txt";

class FileSource final : public ByteSource {
public:
    explicit FileSource(const char* name)
    {
        // Opened non-blocking, so that a FIFO of that name without a writer cannot hang the
        // open; reads then block again, so that a FIFO with a writer is read to its end.
        fd_ = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0)
            throw file_error(errno);
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            const int error_number = errno;
            ::close(fd_);
            throw file_error(error_number);
        }
    }
    ~FileSource() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t read(unsigned char* buffer, std::size_t capacity) override
    {
        for (;;) {
            const ssize_t count = ::read(fd_, buffer, capacity);
            if (count >= 0)
                return static_cast<std::size_t>(count);
            if (errno != EINTR)
                throw file_error(errno);
        }
    }

    void close() override
    {
        const int fd = fd_;
        fd_ = -1;
        // Linux releases the descriptor even when close fails, so it is never retried.
        if (::close(fd) != 0 && errno != EINTR)
            throw file_error(errno);
    }

private:
    int fd_ = -1;
};

} // namespace

std::size_t MemorySource::read(unsigned char* buffer, std::size_t capacity)
{
    const std::size_t count = std::min(capacity, bytes_.size());
    if (count > 0)
        std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
}

std::unique_ptr<ByteSource> DirectoryFiles::open_country_data()
{
    return std::make_unique<FileSource>(country_data_file_name.data());
}

// The descriptor is released before any failure is raised.
void DirectoryFiles::write_breakdown(std::string_view bytes)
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

std::unique_ptr<ByteSource> MemoryFiles::open_country_data()
{
    return std::make_unique<MemorySource>(country_data);
}

} // namespace quorvane
