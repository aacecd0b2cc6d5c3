// SPDX-License-Identifier: MIT
// Bytes placed right before a page that may not be read, so that a read past their end crashes.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string_view>

namespace quorvane {

// Pages whose last bytes hold what a test puts there, followed by a page that may not be read,
// so that a scan reading past the end of its bytes crashes instead of passing.
class GuardedBytes {
public:
    explicit GuardedBytes(std::size_t capacity)
        : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))), size_((capacity + page_ - 1) / page_ * page_),
          base_(static_cast<unsigned char*>(
              ::mmap(nullptr, size_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
        if (base_ == MAP_FAILED || ::mprotect(base_ + size_, page_, PROT_NONE) != 0)
            throw std::runtime_error("no guarded pages");
    }
    ~GuardedBytes() { ::munmap(base_, size_ + page_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // `bytes` placed so that they end where the readable pages end.
    std::span<const unsigned char> at_the_end(std::string_view bytes)
    {
        unsigned char* const start = base_ + size_ - bytes.size();
        std::copy(bytes.begin(), bytes.end(), start);
        return {start, bytes.size()};
    }

private:
    std::size_t page_;
    std::size_t size_;
    unsigned char* base_;
};

} // namespace quorvane
