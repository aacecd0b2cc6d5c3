// SPDX-License-Identifier: MIT
// The number tokens of the country file: valid and malformed tokens, signs, overflow, and the
// shortcut for usual tokens against std::from_chars.
#include "country_data_file.h"
#include "game_error.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

using namespace quorvane;

namespace {

// Checks parse_number_token along three routes. A table of tokens gives expected values or
// refusals, a few fixed tokens cover the sign of zero and overflow, and long lists of random and
// edge tokens are compared with parse_number_token_exactly. For that comparison, outcome turns a
// value, a refusal or a thrown GameError into one string, so both parsers must agree on failures
// as well as on numbers. The random tokens come from a seeded generator whose seed is shown when a
// check fails.
struct TokenCase {
    const char* token;
    bool valid;
    double value;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its token instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const TokenCase& c) { return out << '"' << c.token << '"'; }

class NumberSyntax : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NumberSyntax, tokenReadsAsItsDecimalValueOrIsMalformed)
{
    const TokenCase& c = GetParam();
    const std::optional<double> value = parse_number_token(c.token);
    // Fatal on purpose: the dereference below needs a value, so a token wrongly refused has to end
    // the test here.
    ASSERT_EQ(value.has_value(), c.valid);
    if (c.valid) {
        // Exact equality, since the nearest double is expected and not a close one. It can't tell
        // -0.0 from 0.0, so "-." and "-1e-400" have their sign checked in
        // negativeZeroKeepsItsSign.
        EXPECT_EQ(*value, c.value);
    }
}

// The accepted forms are looser than a C++ literal: a lone point or a bare exponent such as "e5"
// reads as zero. A lone sign, or an exponent letter with no digits after it, is malformed.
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
    // signbit is needed because -0.0 == 0.0 holds. The second token reaches zero by underflow, not
    // by having no digits.
    EXPECT_TRUE(std::signbit(*parse_number_token("-.")));
    EXPECT_TRUE(std::signbit(*parse_number_token("-1e-999")));
}

TEST(NumberSyntax, valuesTooLargeForADoubleOverflow)
{
    for (const char* token :
         {"1e309", "-1e309", "1.8e308", "99999999999999999999e300", "1e99999999999999999999", "0.001e312",
          // Exponents past 2^63 and 2^64, which a 64-bit count would wrap to a negative or a small power.
          "1e10000000000000000000", "1e18446744073709551617"}) {
        try {
            parse_number_token(token);
            ADD_FAILURE() << token << " did not fail";
        } catch (const GameError& e) {
            EXPECT_EQ(e.what(), messages::fp_overflow) << token;
        }
    }
}

// Tokens near the edges of the shortcut for usual numbers: up to 25 significant digits around
// 2^53, leading and trailing zeros, exponents near 22 and far beyond, and now and then a byte
// that breaks the syntax.
std::string random_token(std::mt19937_64& random)
{
    // Both bounds are included, so pick(0, 3) == 0 happens one time in four.
    const auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    std::string token;
    if (pick(0, 3) == 0)
        token += pick(0, 1) == 0 ? '-' : '+';
    token.append(static_cast<std::size_t>(pick(0, 2) == 0 ? pick(0, 4) : 0), '0');
    if (pick(0, 4) == 0) {
        // Around 2^53 = 9007199254740992, where the digits stop being exact.
        token += std::to_string(9007199254740992LL + pick(-3, 3));
    } else {
        // Zero digits is a possible draw, so a token may start with its point or its exponent, or
        // be empty.
        const int digits = pick(0, 25);
        for (int k = 0; k < digits; ++k)
            token += static_cast<char>('0' + pick(0, 9));
    }
    if (pick(0, 1) == 0) {
        token += '.';
        const int digits = pick(0, 24);
        for (int k = 0; k < digits; ++k)
            token += static_cast<char>('0' + (pick(0, 3) == 0 ? 0 : pick(0, 9)));
    }
    if (pick(0, 1) == 0) {
        token += pick(0, 1) == 0 ? 'e' : 'E';
        const int sign = pick(0, 2);
        if (sign != 0)
            token += sign == 1 ? '-' : '+';
        // One exponent in five ranges up to 400, past both ends of the double range; the others
        // stay within 30, around the limit of 22.
        const int power = pick(0, 4) == 0 ? pick(0, 400) : pick(0, 30);
        token += std::to_string(power);
    }
    if (pick(0, 15) == 0) {
        // Eight bytes, matching pick(0, 7). The position may equal the length, which appends the
        // byte. The result can still be well formed, as when '-' lands in front of an unsigned
        // number; the two parsers are compared either way.
        const char* const breakers = ".+-eE,x\xA0";
        token.insert(static_cast<std::size_t>(pick(0, static_cast<int>(token.size()))), 1, breakers[pick(0, 7)]);
    }
    return token.substr(0, 64);
}

// What reading a token gives: its value's bits, "malformed" or the failure's message.
std::string outcome(std::optional<double> (*parse)(std::string_view), const std::string& token)
{
    try {
        const std::optional<double> value = parse(token);
        // The bits, not the value, are compared, so a wrong sign of zero or an error in the last
        // place shows up. Being all digits, the text can't be mistaken for "malformed".
        return value ? std::to_string(std::bit_cast<std::uint64_t>(*value)) : "malformed";
    } catch (const GameError& e) {
        return e.what();
    }
}

class NumberShortcut : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(NumberShortcut, agreesWithFromCharsOnRandomTokens)
{
    // A parameter of 0 asks for a seed from the system. The trace below prints the seed in use, so
    // a failure found with a fresh one can be replayed by adding that seed to the list.
    const std::uint64_t seed = GetParam() != 0 ? GetParam() : std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    for (int k = 0; k < 200'000; ++k) {
        const std::string token = random_token(random);
        // Fatal, so the run stops at the first disagreement instead of reporting up to 200,000 of
        // them.
        ASSERT_EQ(outcome(parse_number_token, token), outcome(parse_number_token_exactly, token))
            << "token \"" << token << '"';
    }
}

// A fixed seed, and 0 for a fresh one each run.
INSTANTIATE_TEST_SUITE_P(Seeds, NumberShortcut, ::testing::Values(std::uint64_t{20'261'225}, std::uint64_t{0}));

// Tokens where the shortcut must step aside or where rounding is at stake.
class NumberShortcutEdges : public ::testing::TestWithParam<const char*> {};

TEST_P(NumberShortcutEdges, agreesWithFromChars)
{
    const std::string token = GetParam();
    EXPECT_EQ(outcome(parse_number_token, token), outcome(parse_number_token_exactly, token));
}

// 1e22 is the largest power of ten that a double holds exactly, hence the pairs on either side of
// 22. Other entries sit at the smallest normal and subnormal values, on both sides of the overflow
// limit, and at digit strings that fit a signed 64-bit integer or just miss it.
INSTANTIATE_TEST_SUITE_P(Tokens, NumberShortcutEdges,
                         ::testing::Values("9007199254740992", "9007199254740993", "-9007199254740993e0",
                                           "9007199254740991e22", "9007199254740991e23", "1e22", "1e23", "1e-22",
                                           "1e-23", "0.1", "0.3", "2.2250738585072014e-308", "4.9e-324",
                                           "1.7976931348623157e308", "1.7976931348623159e308", "1234567890123456789",
                                           "12345678901234567890", "0.0000000000000000000000000000001",
                                           "000000000000000000000012.5", "1.00000000000000000000",
                                           "123456789.0123456789e-5", "-0e0", "0e999999", "5e-324",
                                           "3.141592653589793238462643383279", "1e1000000000000000000000"));

} // namespace
