// SPDX-License-Identifier: MIT
#include "country_data_file.h"
#include "game_error.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane;

namespace {

struct TokenCase {
    const char* token;
    bool valid;
    double value;
};

std::ostream& operator<<(std::ostream& out, const TokenCase& c) { return out << '"' << c.token << '"'; }

class NumberSyntax : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NumberSyntax, tokenReadsAsItsDecimalValueOrIsMalformed)
{
    const TokenCase& c = GetParam();
    const std::optional<double> value = parse_number_token(c.token);
    ASSERT_EQ(value.has_value(), c.valid);
    if (c.valid) {
        EXPECT_EQ(*value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, NumberSyntax,
    ::testing::Values(TokenCase{"0", true, 0}, TokenCase{"42", true, 42}, TokenCase{"1E3", true, 1000},
                      TokenCase{"2.5e-1", true, 0.25}, TokenCase{"+7", true, 7}, TokenCase{"-.5", true, -0.5},
                      TokenCase{"5.", true, 5}, TokenCase{".5", true, 0.5}, TokenCase{".", true, 0},
                      TokenCase{"+.", true, 0}, TokenCase{"-.", true, 0}, TokenCase{"e5", true, 0},
                      TokenCase{"-E+7", true, 0}, TokenCase{"007.250", true, 7.25}, TokenCase{"1e+2", true, 100},
                      TokenCase{"12.5E1", true, 125}, TokenCase{"0.1", true, 0.1}, TokenCase{"1e-400", true, 0},
                      TokenCase{"-1e-400", true, 0},
                      TokenCase{"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
                      TokenCase{"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
                      // 2^53 + 1 lies halfway between two doubles; the 1 in the 46th decimal place
                      // puts it above: read in full, not cut short to a tie that goes to even.
                      TokenCase{"9007199254740993.0000000000000000000000000000000000000000000001", true,
                                9007199254740994.0},
                      TokenCase{"-", false, 0}, TokenCase{"+", false, 0}, TokenCase{"1,5", false, 0},
                      TokenCase{"1.2.3", false, 0}, TokenCase{"--1", false, 0}, TokenCase{"+-1", false, 0},
                      TokenCase{"1e", false, 0}, TokenCase{"1e+", false, 0}, TokenCase{"0x10", false, 0},
                      TokenCase{"inf", false, 0}, TokenCase{"nan", false, 0}, TokenCase{"1'000", false, 0},
                      TokenCase{"12\xA0", false, 0}, TokenCase{"\xC3\xA9", false, 0}, TokenCase{"1e5.0", false, 0},
                      TokenCase{"1-", false, 0}, TokenCase{"Italie", false, 0}, TokenCase{"1d3", false, 0}));

TEST(NumberSyntax, negativeZeroKeepsItsSign)
{
    EXPECT_TRUE(std::signbit(*parse_number_token("-.")));
    EXPECT_TRUE(std::signbit(*parse_number_token("-1e-999")));
}

TEST(NumberSyntax, valuesTooLargeForADoubleOverflow)
{
    for (const char* token :
         {"1e309", "-1e309", "1.8e308", "99999999999999999999e300", "1e99999999999999999999", "0.001e312"}) {
        try {
            parse_number_token(token);
            ADD_FAILURE() << token << " did not fail";
        } catch (const GameError& e) {
            EXPECT_EQ(e.what(), messages::fp_overflow) << token;
        }
    }
}

} // namespace
