// SPDX-License-Identifier: MIT
// The game's 32-bit linear congruential generator and its jumps ahead.
#pragma once

#include <cstdint>

namespace quorvane {

// The game's 32-bit linear congruential generator.
class RandomGenerator {
public:
    static constexpr std::uint32_t multiplier = 134775813u;
    static constexpr std::uint32_t increment = 1u;

    // The map seed -> scale * seed + shift that `draws` steps of the generator make.
    struct Jump {
        std::uint32_t scale = 1;
        std::uint32_t shift = 0;
        constexpr std::uint32_t operator()(std::uint32_t seed) const { return scale * seed + shift; }
    };

    // By squaring, so that a jump of n draws costs O(log n) multiplications.
    static constexpr Jump jump_of(std::uint64_t draws)
    {
        Jump result;
        Jump power{multiplier, increment};
        for (; draws != 0; draws >>= 1) {
            if ((draws & 1) != 0)
                result = {result.scale * power.scale, result.shift * power.scale + power.shift};
            power = {power.scale * power.scale, power.shift * power.scale + power.shift};
        }
        return result;
    }

    explicit RandomGenerator(std::uint32_t seed) : seed_(seed) {}

    // A country index 1..50: the upper half of the 64-bit product of the next state and 50.
    int draw_country()
    {
        seed_ = seed_ * multiplier + increment;
        return country_of(seed_);
    }

    // The country index 1..50 that a state stands for.
    static constexpr int country_of(std::uint32_t seed)
    {
        return static_cast<int>((static_cast<std::uint64_t>(seed) * 50u) >> 32) + 1;
    }

    // Moves on by `draws` draws without making them.
    void skip(std::uint64_t draws) { seed_ = jump_of(draws)(seed_); }

    std::uint32_t seed() const { return seed_; }

private:
    std::uint32_t seed_;
};

} // namespace quorvane
