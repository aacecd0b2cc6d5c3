// SPDX-License-Identifier: MIT
#include "byte_lookup.h"
#include "vector_widths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

using namespace quorvane;

namespace {

std::uint64_t expected_below(const std::array<std::uint8_t, 64>& index, const LookupTable& table, std::uint8_t bound)
{
    std::uint64_t below = 0;
    for (std::size_t p = 0; p < index.size(); ++p) {
        if (table[index[p] & 63u] < bound)
            below |= std::uint64_t{1} << p;
    }
    return below;
}

} // namespace

// Every way of working it out, on random tables and indices (upper bits set too), against the
// lookups one by one; bounds at both ends included, and entries on both sides of the sign bit.
TEST(EntriesBelow, everyWidthAgreesWithLookupsOneByOne)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr std::array<int, 3> edge_bounds{0, 255, 128};
    for (std::size_t round = 0; round < 2000; ++round) {
        LookupTable table{};
        std::array<std::uint8_t, 64> index{};
        for (auto& entry : table)
            entry = static_cast<std::uint8_t>(byte(random));
        for (auto& at : index)
            at = static_cast<std::uint8_t>(round % 2 == 0 ? byte(random) % 64 : byte(random));
        const auto bound = static_cast<std::uint8_t>(round < edge_bounds.size() ? edge_bounds[round] : byte(random));
        const std::uint64_t expected = expected_below(index, table, bound);
        for (const VectorWidth width : vector_widths_here()) {
            EXPECT_EQ(entries_below(index.data(), table, bound, width), expected)
                << "width " << static_cast<int>(width) << " round " << round;
        }
        EXPECT_EQ(entries_below(index.data(), table, bound), expected);
    }
}
