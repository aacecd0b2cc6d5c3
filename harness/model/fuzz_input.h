// SPDX-License-Identifier: MIT
// Reading a fuzz input field by field.
#pragma once

// Reading a fuzz input field by field. It depends on nothing of the model, so that code built
// against the model's software twin can share it without two definitions of anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// An input taken from its front: fixed fields first, the rest as "countries.txt".
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte()
    {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    std::uint32_t word()
    {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k)
            value |= std::uint32_t{byte()} << (8 * k);
        return value;
    }
    std::string_view take(std::size_t count)
    {
        count = std::min(count, size_);
        const std::string_view taken(reinterpret_cast<const char*>(data_), count);
        data_ += count;
        size_ -= count;
        return taken;
    }
    std::string_view rest() { return take(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace fuzz
