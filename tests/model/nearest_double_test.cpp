// SPDX-License-Identifier: MIT
// Decimal text to the nearest double: the exact values of a table, and the C library's reading
// against std::from_chars where doubles are evaluated as such.
#include "nearest_double.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Reading {
    const char* text;
    double value; // the compiler's own, correctly rounded, reading of the literal
};

// Products of a short significand and an exact power of ten, which a multiplication at x87's
// precision rounds twice, and the ends of the doubles' range.
const std::vector<Reading> exact_values = {
    {"3620143e21", 3620143e21},
    {"3.620143e27", 3.620143e27},
    {"9007199254740993", 9007199254740993.0},
    {"1e23", 1e23},
    {"8.98846567431158e307", 8.98846567431158e307},
    {"0.1", 0.1},
    {"123456789012345678901234567890", 123456789012345678901234567890.0},
    {"2.2250738585072011e-308", 2.2250738585072011e-308},
    {"4.9406564584124654e-324", 4.9406564584124654e-324},
    {"1.7976931348623157e308", 1.7976931348623157e308},
    {"-0.0", -0.0},
    {"0e999999", 0.0},
};

TEST(NearestDoubleTest, readsTheNearestDouble)
{
    for (const Reading& r : exact_values) {
        double value = 1.0;
        const char* const last = r.text + std::strlen(r.text);
        const auto [end, error] = quorvane::nearest_double(r.text, last, value);
        EXPECT_EQ(error, std::errc()) << r.text;
        EXPECT_EQ(end, last) << r.text;
        EXPECT_EQ(std::signbit(value), std::signbit(r.value)) << r.text;
        EXPECT_EQ(value, r.value) << r.text << ": " << std::hexfloat << value << " for " << r.value;
    }
}

// Tokens that stop early, range errors both ways, subnormals, infinities and what is no number.
const std::vector<const char*> every_kind = {
    "1",      "-1",        "12.5e3",    "1.e5",  ".5",    "5.",       "1e",     "1e+",        "1e-",
    "1e+5x",  "2e-5",      "1E5",       "0x1p3", "",      ".",        "e5",     "-",          "+1",
    " 1",     "inf",       "-infinity", "nan",   "1e400", "-1e400",   "1e-400", "1e-310",     "2e-324",
    "3e-324", "1e1000000", "1.8e308",   "00012", "1,5",   "12.34.56", "1e0001", "3620143e21", "0",
};

TEST(NearestDoubleTest, theCLibraryReadsAsFromChars)
{
    if (FLT_EVAL_METHOD != 0)
        GTEST_SKIP() << "std::from_chars rounds twice where doubles are evaluated at x87's precision";
    for (const char* text : every_kind) {
        const char* const last = text + std::strlen(text);
        double expected = 7.0;
        double actual = 7.0;
        const auto want = std::from_chars(text, last, expected, std::chars_format::general);
        // A range error that an earlier call left in errno is not this reading's, and errno is
        // given back as the caller left it.
        errno = ERANGE;
        const auto got = quorvane::nearest_double_by_c_library(text, last, actual);
        EXPECT_EQ(errno, ERANGE) << '"' << text << '"';
        EXPECT_EQ(got.ec, want.ec) << '"' << text << '"';
        EXPECT_EQ(got.ptr - text, want.ptr - text) << '"' << text << '"';
        if (want.ec == std::errc()) {
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(actual)) << text;
            else
                EXPECT_EQ(actual, expected) << '"' << text << "\": " << std::hexfloat << actual;
        }
    }
}

} // namespace
