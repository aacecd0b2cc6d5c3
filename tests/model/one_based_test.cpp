// SPDX-License-Identifier: MIT
// Built with the index checks that the fuzz builds keep, whatever NDEBUG says.
#include "one_based.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace quorvane;

namespace {

// A size no game table has, so that this file's instantiations are its own.
using Three = OneBased<int, 3>;

class OutOfRange : public ::testing::TestWithParam<int> {};

TEST_P(OutOfRange, abortsNamingTheIndexAndTheBound)
{
    const int i = GetParam();
    Three a;
    const Three& constant = a;
    const std::string message = "index " + std::to_string(i) + " outside 1\\.\\.3";
    EXPECT_DEATH(a[i] = 1, message);
    EXPECT_DEATH(static_cast<void>(constant[i]), message);
}

INSTANTIATE_TEST_SUITE_P(Indexes, OutOfRange, ::testing::Values(0, 4, -1, INT_MIN, INT_MAX));

TEST(OneBasedIndex, oneToNReachTheItemsInOrder)
{
    Three a;
    for (int i = 1; i <= 3; ++i)
        a[i] = 10 * i;
    int expected = 10;
    for (int item : a) {
        EXPECT_EQ(item, expected);
        expected += 10;
    }
}

} // namespace
