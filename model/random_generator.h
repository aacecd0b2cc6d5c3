// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace quorvane {

// The game's 32-bit linear congruential generator.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed) : seed_(seed) {}

    // A country index 1..50: the upper half of the 64-bit product of the next state and 50.
    int draw_country()
    {
        seed_ = seed_ * 134775813u + 1u;
        return static_cast<int>((static_cast<std::uint64_t>(seed_) * 50u) >> 32) + 1;
    }

    std::uint32_t seed() const { return seed_; }

private:
    std::uint32_t seed_;
};

} // namespace quorvane
