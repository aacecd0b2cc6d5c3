// SPDX-License-Identifier: MIT
#include "draws_ahead.h"
#include "vector_widths.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace quorvane;

// Every width the processor can run against the generator drawing one country after the
// other, from seeds at the edges of the drawn countries and of the sign bit, and others.
TEST(DrawsAhead, everyWidthDrawsWhatTheGeneratorDrawsInTurn)
{
    for (const std::uint32_t seed :
         {0u, 1u, 0x051EB851u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 123456789u}) {
        RandomGenerator serial(seed);
        DrawnAhead expected{};
        for (std::uint8_t& index : expected)
            index = static_cast<std::uint8_t>(serial.draw_country() - 1);
        for (const VectorWidth width : vector_widths_here()) {
            DrawnAhead drawn{};
            const RandomGenerator from(seed);
            draw_ahead(from, drawn, width);
            EXPECT_EQ(drawn, expected) << "seed " << seed << " width " << static_cast<int>(width);
            EXPECT_EQ(from.seed(), seed);
        }
        DrawnAhead drawn{};
        draw_ahead(RandomGenerator(seed), drawn);
        EXPECT_EQ(drawn, expected) << "seed " << seed;
    }
}
