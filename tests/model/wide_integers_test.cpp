// SPDX-License-Identifier: MIT
// The portable 128-bit integers against the compiler's own, on every pair of a table of values.
#include "wide_integers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#ifdef __SIZEOF_INT128__

namespace {

using quorvane::PortableInt128;
using quorvane::PortableUint128;
// __extension__ keeps GCC and Clang from warning, under pedantic settings, that a 128-bit integer
// is not standard C++.
__extension__ using BuiltinInt128 = __int128;
__extension__ using BuiltinUint128 = unsigned __int128;

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
// As the high half this makes a signed value negative; as the low half it is just 2^63, which must
// not be taken for a sign.
constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

// One two's complement bit pattern, worth high * 2^64 + low when read as unsigned. The same table
// serves both signednesses: {all_ones, all_ones - 6} is -7 signed and 2^128 - 7 unsigned.
struct Halves {
    std::uint64_t high;
    std::uint64_t low;
};

// Carries and borrows across the halves and within the 32-bit pieces of a product, the signs,
// and the extremes of both types.
const std::vector<Halves> values = {
    {0, 0},
    {0, 1},
    {0, 2},
    {0, 3},
    {all_ones, all_ones},     // -1
    {all_ones, all_ones - 6}, // -7
    {0, all_ones},            // 2^64 - 1
    {1, 0},                   // 2^64
    {1, 1},
    {all_ones, 0}, // -2^64
    {0, sign_bit},
    {all_ones, sign_bit}, // -2^63
    {0, sign_bit - 1},
    {0, 0xffff'ffff},
    {0, 0x1'0000'0000},
    {0x1'0000'0000, 0xffff'ffff'0000'0001},
    {0xdead'beef'cafe'babe, 0x0123'4567'89ab'cdef},
    {0x0000'0000'0000'7fff, 0xffff'ffff'ffff'fffe},
    {sign_bit - 1, all_ones}, // the largest signed value
    {sign_bit, 0},            // the smallest signed value
    {sign_bit, 1},
};

// The high half is widened before the shift, since shifting a 64-bit value by 64 is undefined. The
// result is unsigned so that callers can add, subtract and multiply with wrap-around; {1, 0} gives
// 2^64.
BuiltinUint128 builtin(Halves h) { return (static_cast<BuiltinUint128>(h.high) << 64) | h.low; }

template <typename Portable>
Portable portable(Halves h)
{
    return Portable::from_halves(h.high, h.low);
}

// Compares bit patterns, so one check serves signed and unsigned results: a signed -1 converts to
// all ones in both halves. The halves are checked separately to show which one is wrong, and a
// failure prints the operands as high:low in hexadecimal.
template <typename Portable, typename Builtin>
void expect_same(const Portable& actual, Builtin expected, const char* what, Halves a, Halves b)
{
    const auto bits = static_cast<BuiltinUint128>(expected);
    EXPECT_EQ(actual.high_half(), static_cast<std::uint64_t>(bits >> 64))
        << what << " of " << std::hex << a.high << ':' << a.low << " and " << b.high << ':' << b.low;
    EXPECT_EQ(actual.low_half(), static_cast<std::uint64_t>(bits))
        << what << " of " << std::hex << a.high << ':' << a.low << " and " << b.high << ':' << b.low;
}

// Every operation of one signedness on every pair of values.
template <typename Portable, typename Builtin>
void check_every_pair()
{
    // Ordered pairs, each value with itself included: 21 values give 441 pairs, so subtraction and
    // division are tried both ways round.
    for (const Halves a : values) {
        for (const Halves b : values) {
            const Portable x = portable<Portable>(a);
            const Portable y = portable<Portable>(b);
            // Division, remainder and order depend on the sign, so they use operands of the type
            // under test. The sums, differences and products below use the unsigned pattern
            // instead.
            const auto u = static_cast<Builtin>(builtin(a));
            const auto v = static_cast<Builtin>(builtin(b));
            // The built-in types wrap only when unsigned: signed sums are formed unsigned.
            expect_same(x + y, builtin(a) + builtin(b), "sum", a, b);
            expect_same(x - y, builtin(a) - builtin(b), "difference", a, b);
            // The low 128 bits of a product are the same for both signednesses: (2^128 - 1) *
            // (2^128 - 7) wraps to 7, which is also -1 * -7.
            expect_same(x * y, builtin(a) * builtin(b), "product", a, b);
            expect_same(x & y, u & v, "and", a, b);
            // The smallest signed value over -1 overflows the built-in type. (std::is_signed_v
            // does not know the built-in 128-bit types in strict standard mode.)
            const bool undefined_quotient = v == 0 || (std::is_same_v<Portable, PortableInt128> && b.high == all_ones &&
                                                       b.low == all_ones && a.high == sign_bit && a.low == 0);
            if (!undefined_quotient) {
                // Quotients truncate towards zero and the remainder takes the dividend's sign: -7
                // / 2 is -3, remainder -1. Read as unsigned, the same dividend gives 2^127 - 4,
                // remainder 1.
                expect_same(x / y, u / v, "quotient", a, b);
                expect_same(x % y, u % v, "remainder", a, b);
            }
            EXPECT_EQ(x == y, u == v);
            // Signed order needs signed high halves but unsigned low ones: -2^63 and -2^64 share
            // the high half all_ones, and only an unsigned look at the low halves puts -2^63
            // above.
            EXPECT_EQ(x < y, u < v) << std::hex << a.high << ':' << a.low << " < " << b.high << ':' << b.low;
            EXPECT_EQ(x >= y, u >= v);
            Portable sum = x;
            sum += y;
            expect_same(sum, builtin(a) + builtin(b), "+=", a, b);
            Portable difference = x;
            difference -= y;
            expect_same(difference, builtin(a) - builtin(b), "-=", a, b);
        }
        const Portable x = portable<Portable>(a);
        // Subtracting from an unsigned zero also covers the smallest signed value, which wraps to
        // itself; negating it in the built-in signed type would overflow.
        expect_same(-x, BuiltinUint128{0} - builtin(a), "negation", a, a);
        Portable next = x;
        // The operator's own result is compared, so it must be the new value. {0, all_ones}
        // carries into {1, 0}, and the decrement below borrows the other way.
        expect_same(++next, builtin(a) + 1, "increment", a, a);
        Portable previous = x;
        expect_same(--previous, builtin(a) - 1, "decrement", a, a);
        const auto u = static_cast<Builtin>(builtin(a));
        // Narrowing keeps the low bits, while bool looks at both halves: {1, 0} becomes 0 as an
        // integer but true as a bool.
        EXPECT_EQ(static_cast<std::int64_t>(x), static_cast<std::int64_t>(u));
        EXPECT_EQ(static_cast<int>(x), static_cast<int>(u));
        EXPECT_EQ(static_cast<bool>(x), static_cast<bool>(u));
    }
}

TEST(PortableWideIntegerTest, signedOperationsGiveTheBuiltInResults)
{
    check_every_pair<PortableInt128, BuiltinInt128>();
}

TEST(PortableWideIntegerTest, unsignedOperationsGiveTheBuiltInResults)
{
    check_every_pair<PortableUint128, BuiltinUint128>();
}

TEST(PortableWideIntegerTest, narrowerIntegersConvertAsToTheBuiltInTypes)
{
    const std::vector<std::int64_t> signed_values = {
        0, 1, -1, 42, -42, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
    for (const std::int64_t value : signed_values) {
        // A negative source must fill the high half with ones, whether the target is signed or
        // not: -42 becomes {all_ones, 2^64 - 42}.
        expect_same(PortableInt128(value), static_cast<BuiltinInt128>(value), "int64", {}, {});
        expect_same(PortableUint128(value), static_cast<BuiltinUint128>(value), "int64 to unsigned", {}, {});
        // Keeps the low 32 bits, so the largest int64 becomes -1 and the smallest becomes 0.
        const auto narrow = static_cast<std::int32_t>(value);
        expect_same(PortableInt128(narrow), static_cast<BuiltinInt128>(narrow), "int32", {}, {});
    }
    // Unsigned sources must leave the high half zero even with their top bit set: sign_bit stays
    // +2^63.
    for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{7}, sign_bit, all_ones}) {
        expect_same(PortableInt128(value), static_cast<BuiltinInt128>(value), "uint64", {}, {});
        expect_same(PortableUint128(value), static_cast<BuiltinUint128>(value), "uint64 to unsigned", {}, {});
    }
    // Above the largest int but within 32 unsigned bits; extended as if signed it would turn into
    // -294967296.
    expect_same(PortableInt128(4000000000U), static_cast<BuiltinInt128>(4000000000U), "unsigned", {}, {});
}

TEST(PortableWideIntegerTest, signednessChangesKeepTheBits)
{
    for (const Halves a : values) {
        expect_same(PortableUint128(portable<PortableInt128>(a)), builtin(a), "to unsigned", a, a);
        expect_same(PortableInt128(portable<PortableUint128>(a)), builtin(a), "to signed", a, a);
    }
}

TEST(PortableWideIntegerTest, realsTruncateTowardsZeroAsToTheBuiltInType)
{
    // Each magnitude stays below 2^127, because converting a real outside the target's range is
    // undefined for the built-in type. Fractions are dropped, not rounded: -0.75 gives 0 and -2.5
    // gives -2.
    const std::vector<double> doubles = {0.0,
                                         -0.0,
                                         0.75,
                                         -0.75,
                                         1.5,
                                         -2.5,
                                         0x1p52 + 1,
                                         -0x1p53,
                                         0x1p62,
                                         0x1p63,
                                         -0x1p63,
                                         0x1.fffffffffffffp63,
                                         0x1p64 - 2048,
                                         -(0x1p64 - 2048),
                                         0x1p64,
                                         -0x1p64,
                                         0x1.8p70,
                                         -0x1.23456789abcdep100,
                                         0x1.fffffffffffffp126};
    for (const double value : doubles)
        expect_same(PortableInt128(value), static_cast<BuiltinInt128>(value), "double", {}, {});
    // Where long double has more bits than a double, they are kept: 2^64 - 1 and 2^63 - 0.5 among them.
    std::vector<long double> long_doubles(doubles.begin(), doubles.end());
    // 2^63 - 0.5 needs 64 significant bits and truncates to 2^63 - 1. Where long double is no
    // wider than double it rounds to 2^63 first, and both conversions start from that same value.
    for (const long double value : {0x1p64L - 1, -(0x1p63L - 1), 0x1p63L - 0.5L, 0x1.fffffffffffffffep100L})
        long_doubles.push_back(value);
    for (const long double value : long_doubles)
        expect_same(PortableInt128(value), static_cast<BuiltinInt128>(value), "long double", {}, {});
}

TEST(PortableWideIntegerTest, comparesWithNarrowerIntegers)
{
    // 2^63, the first value an int64 cannot hold. Its negation is exactly the smallest int64, so
    // one less must compare below that.
    const PortableInt128 beyond_int64 = PortableInt128(std::numeric_limits<std::int64_t>::max()) + 1;
    EXPECT_GT(beyond_int64, std::numeric_limits<std::int64_t>::max());
    EXPECT_LT(-beyond_int64 - 1, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(-beyond_int64, std::numeric_limits<std::int64_t>::min());
    EXPECT_LT(PortableInt128(-1), 0);
    // The -1 is sign-extended to 2^128 - 1, the largest unsigned value.
    EXPECT_GT(PortableUint128(-1), 0U);
}

} // namespace

#else

// Leaves a skipped test in the report instead of a file that silently tests nothing.
TEST(PortableWideIntegerTest, needsTheBuiltInTypeToCompareWith)
{
    GTEST_SKIP() << "this compiler has no built-in 128-bit integers; the model's tests run the portable ones";
}

#endif
