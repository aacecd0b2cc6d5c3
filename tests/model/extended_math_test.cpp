// SPDX-License-Identifier: MIT
// The extended type against x87's rules, whichever type the build uses: 64-bit significand,
// round to nearest with ties to even at every operation, x87's exponent range with its
// subnormals, infinities and NaN, and the conversions to double and to integers.
#include "extended_math.h"
#include "game_error.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

using namespace quorvane;

namespace {

// significand × 2^exponent, exact for every value the tables use.
Extended exact(std::uint64_t significand, int exponent)
{
    using std::ldexp;
    // The unqualified call picks std::ldexp when Extended is long double and, by
    // argument-dependent lookup, the overload of a class type otherwise. The integer is converted
    // before it is scaled, so its 64 bits are kept as long as the result is in the normal range.
    // exact(0x8000000000000001, -63), for example, is 1 + 2^-63, the next value above 1.
    return ldexp(Extended(significand), exponent);
}

// A double's infinity converts to the extended infinity, so no arithmetic has to overflow to make
// one.
Extended infinity() { return Extended(std::numeric_limits<double>::infinity()); }

// x87's largest finite value: 64 ones, times 2^16320.
Extended largest() { return exact(~std::uint64_t{0}, 16320); }

// Writes a value in the form that exact() takes, so that a failure can be compared with the
// tables. The significand is shifted until its top bit is set: 1.0 comes out as
// +0x8000000000000000*2^-63. A table entry such as exact(1, -64) therefore reads differently from
// its printed form, though the value is the same.
std::string describe(const Extended& x)
{
    using std::frexp;
    using std::isinf;
    using std::isnan;
    using std::signbit;
    // NaN, infinities and zeros have to leave before frexp: they have no significand with the top
    // bit set, and frexp leaves the exponent unspecified for NaN and infinities.
    if (isnan(x))
        return "NaN";
    if (isinf(x))
        return signbit(x) ? "-inf" : "+inf";
    using std::ldexp;
    // Both zeros compare equal to 0, so the sign has to come from signbit.
    if (x == 0)
        return signbit(x) ? "-0" : "+0";
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1) with x = fraction * 2^exponent. Taking the magnitude as 0
    // - x is exact, and the sign is printed separately.
    const Extended fraction = frexp(signbit(x) ? Extended(0) - x : x, &exponent);
    // The significand as a 64-bit integer in [2^63, 2^64), taken in two exact steps.
    const Extended below_top_bit = ldexp(fraction, 64) - exact(1, 63);
    // The scaled fraction can reach 2^64 - 1, too large for a signed 64-bit integer. With 2^63
    // taken away it lies in [0, 2^63), which converts exactly, and the top bit is then added back
    // in unsigned arithmetic. For 1.0 the fraction is 0.5, the remainder is 0 and bits is 2^63.
    const std::uint64_t bits =
        (std::uint64_t{1} << 63) + static_cast<std::uint64_t>(static_cast<std::int64_t>(below_top_bit));
    char text[64];
    // The fraction was multiplied by 2^64 to become an integer, so the exponent gives 64 back: for
    // 1.0, frexp's exponent 1 is printed as -63.
    std::snprintf(text, sizeof text, "%s0x%016llx*2^%d", signbit(x) ? "-" : "+", static_cast<unsigned long long>(bits),
                  exponent - 64);
    return text;
}

// Stricter than == on zeros, where +0 and -0 must not match, and looser on NaN, where two NaNs
// match whatever their sign or payload.
bool identical(const Extended& a, const Extended& b)
{
    using std::isnan;
    using std::signbit;
    if (isnan(a) || isnan(b))
        return isnan(a) && isnan(b);
    // The signbit test matters only for zeros, since equal nonzero values have the same sign.
    return a == b && signbit(a) == signbit(b);
}

enum class Op { add, subtract, multiply, divide };

// Operands and result are functions, not values: captureless lambdas convert to these pointers,
// and infinity and largest can be named directly. Building the table thus does no extended
// arithmetic; it happens inside the test body, where a failure is reported under the case's name.
struct ArithmeticCase {
    const char* name;
    Op op;
    Extended (*a)();
    Extended (*b)();
    Extended (*expected)();
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter. Without
// it, the bytes of the struct would be printed. The other case types below have one for the same
// reason.
void PrintTo(const ArithmeticCase& c, std::ostream* out) { *out << c.name; }

// Applies one operator to operands that are already extended, so the result shows the rounding of
// that single operation.
Extended apply(Op op, const Extended& a, const Extended& b)
{
    switch (op) {
    case Op::add:
        return a + b;
    case Op::subtract:
        return a - b;
    case Op::multiply:
        return a * b;
    // Division leaves the switch and is done after it, so that each path returns a value. An Op
    // added without its own case would be divided too.
    case Op::divide:
        break;
    }
    return a / b;
}

class ExtendedArithmetic : public testing::TestWithParam<ArithmeticCase> {};

// Compares through identical() because EXPECT_EQ would reject a correct NaN and accept a zero of
// the wrong sign.
TEST_P(ExtendedArithmetic, roundsAsX87)
{
    const ArithmeticCase& c = GetParam();
    const Extended result = apply(c.op, c.a(), c.b());
    EXPECT_TRUE(identical(result, c.expected())) << describe(result) << " instead of " << describe(c.expected());
}

// Each operand and result is given exactly; the comment gives the reason for the result.
const ArithmeticCase arithmetic_cases[] = {
    // 2^-64 is half a unit of 1's last place: a tie, and 1's significand is even.
    {"sumTieStaysEven", Op::add, [] { return Extended(1.0); }, [] { return exact(1, -64); },
     [] { return Extended(1.0); }},
    {"sumTieGoesUpToEven", Op::add, [] { return exact(0x8000000000000001, -63); }, [] { return exact(1, -64); },
     [] { return exact(0x8000000000000002, -63); }},
    {"sumAboveTieGoesUp", Op::add, [] { return Extended(1.0); }, [] { return Extended(0x1p-64 + 0x1p-100); },
     [] { return exact(0x8000000000000001, -63); }},
    // A small value taken from a much larger one, less than half a unit of its last place.
    {"smallAddendOfOtherSignLeavesTheSum", Op::add, [] { return Extended(0) - exact(0xaac7a8cfece50ddf, 6); },
     [] { return Extended(0x1.9e657840cacp+4); }, [] { return Extended(0) - exact(0xaac7a8cfece50ddf, 6); }},
    {"borrowAcrossTheWholeSignificand", Op::subtract, [] { return Extended(1.0); }, [] { return exact(1, -64); },
     [] { return exact(0xffffffffffffffff, -64); }},
    // 1 - 2^-70 is seventy ones after the point: the first 64 round up, back to 1.
    {"differenceRoundsBackUp", Op::subtract, [] { return Extended(1.0); }, [] { return exact(1, -70); },
     [] { return Extended(1.0); }},
    {"exactCancellation", Op::subtract, [] { return exact(0x8000000000000001, -63); }, [] { return Extended(1.0); },
     [] { return exact(1, -63); }},
    {"zeroMinusZeroIsPositive", Op::subtract, [] { return Extended(-0.0); }, [] { return Extended(-0.0); },
     [] { return Extended(0.0); }},
    // (2^32 + 1)^2 = 2^64 + 2^33 + 1: the 1 is half a unit, the neighbour below is even.
    {"productTieStaysEven", Op::multiply, [] { return Extended(0x100000001); }, [] { return Extended(0x100000001); },
     [] { return exact(0x8000000100000000, 1); }},
    // (2^32 + 1)(2^32 + 3) = 2^64 + 2^34 + 3: a tie again, now the neighbour above is even.
    {"productTieGoesUpToEven", Op::multiply, [] { return Extended(0x100000001); }, [] { return Extended(0x100000003); },
     [] { return exact(0x8000000200000002, 1); }},
    {"thirdRoundsUp", Op::divide, [] { return Extended(1.0); }, [] { return Extended(3.0); },
     [] { return exact(0xaaaaaaaaaaaaaaab, -65); }},
    {"zeroTimesInfinityIsNaN", Op::multiply, [] { return Extended(0.0); }, infinity,
     [] { return Extended(std::nan("")); }},
    {"infinityMinusInfinityIsNaN", Op::subtract, infinity, infinity, [] { return Extended(std::nan("")); }},
    {"infinityOverInfinityIsNaN", Op::divide, infinity, infinity, [] { return Extended(std::nan("")); }},
    // Beyond the doubles' range, well within x87's: no overflow there.
    {"productOfHugeDoublesIsFinite", Op::multiply, [] { return Extended(0x1p1000); }, [] { return Extended(0x1p1000); },
     [] { return exact(1, 2000); }},
    {"productOfTinyDoublesIsNormal", Op::multiply, [] { return Extended(0x1p-1074); },
     [] { return Extended(0x1p-1074); }, [] { return exact(1, -2148); }},
    // x87's own limits: gradual underflow below 2^-16382, overflow past the largest value.
    {"subnormalQuotientKeepsItsLowBits", Op::divide, [] { return exact(1, -16382); }, [] { return Extended(3.0); },
     [] { return exact(3074457345618258603, -16445); }},
    {"subnormalDifferenceIsExact", Op::subtract, [] { return exact(1, -16382); }, [] { return exact(1, -16445); },
     [] { return exact(0x7fffffffffffffff, -16445); }},
    {"halfTheSmallestSubnormalIsATieToZero", Op::multiply, [] { return exact(1, -16445); },
     [] { return Extended(0.5); }, [] { return Extended(0.0); }},
    {"oneAndAHalfSmallestSubnormalsIsATieToTwo", Op::multiply, [] { return exact(1, -16445); },
     [] { return Extended(1.5); }, [] { return exact(2, -16445); }},
    {"doublingTheLargestOverflows", Op::multiply, largest, [] { return Extended(2.0); }, infinity},
    {"aTieAboveTheLargestOverflows", Op::add, largest, [] { return exact(1, 16319); }, infinity},
    {"lessThanATieAboveTheLargestStays", Op::add, largest, [] { return exact(1, 16318); }, largest},
};

// The name given to each case becomes part of the test's name, so it must be unique in its table
// and hold only letters, digits and underscores. The same goes for the tables below.
INSTANTIATE_TEST_SUITE_P(X87Rules, ExtendedArithmetic, testing::ValuesIn(arithmetic_cases),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// The value comes from an _ext literal and is checked against significand * 2^exponent, given as
// integers so that the expectation does not depend on decimal conversion.
struct ConstantCase {
    const char* name;
    Extended value;
    std::uint64_t significand;
    int exponent;
};

void PrintTo(const ConstantCase& c, std::ostream* out) { *out << c.name; }

class ExtendedConstant : public testing::TestWithParam<ConstantCase> {};

TEST_P(ExtendedConstant, isTheNearestValueToItsDecimal)
{
    const ConstantCase& c = GetParam();
    // This also shows a literal that went through a double: 0.1 would then have the significand
    // 0xccccccccccccd000 instead of 0xcccccccccccccccd.
    EXPECT_TRUE(identical(c.value, exact(c.significand, c.exponent))) << describe(c.value);
}

// The 64-bit significands nearest to each decimal, worked out exactly by hand (0.1 and 0.03
// round up, the others down).
INSTANTIATE_TEST_SUITE_P(GameConstants, ExtendedConstant,
                         testing::Values(ConstantCase{"decay", 0.9_ext, 0xe666666666666666, -64},
                                         ConstantCase{"threeHundredths", 0.03_ext, 0xf5c28f5c28f5c28f, -69},
                                         ConstantCase{"eightHundredths", 0.08_ext, 0xa3d70a3d70a3d70a, -67},
                                         ConstantCase{"tenth", 0.1_ext, 0xcccccccccccccccd, -67},
                                         ConstantCase{"thousandth", 0.001_ext, 0x83126e978d4fdf3b, -73},
                                         ConstantCase{"tenThousandth", 0.0001_ext, 0xd1b71758e219652c, -77}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// An empty stored expects the overflow message only; NaN fails with another message and has its
// own test.
struct StoreCase {
    const char* name;
    Extended (*value)();
    std::optional<double> stored; // none: the store is an overflow
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

class StoreDouble : public testing::TestWithParam<StoreCase> {};

TEST_P(StoreDouble, roundsOnceFromTheExtendedValue)
{
    const StoreCase& c = GetParam();
    if (c.stored) {
        const double stored = store_double(c.value());
        EXPECT_EQ(stored, *c.stored) << std::hexfloat << stored;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
        // negativeTieToZeroKeepsItsSign depends on it.
        EXPECT_EQ(std::signbit(stored), std::signbit(*c.stored));
    } else {
        // The exception is caught by hand because its message is checked as well as its type.
        // ADD_FAILURE covers a call that returns normally.
        try {
            store_double(c.value());
            ADD_FAILURE() << "no overflow";
        } catch (const GameError& e) {
            EXPECT_EQ(std::string(e.what()), messages::fp_overflow);
        }
    }
}

// Near 1.0 a double's unit is 2^-52, so 2^-53 is a tie. In aboveTieGoesUp, 0x802 * 2^-64 is 2^-53
// + 2^-63, the tie plus one extended unit, the least excess that an extended value near 1 can
// hold. At DBL_MAX the unit is 2^971: adding 2^969 is a quarter of it and stays, while adding
// 2^970 is a tie whose even neighbour is 2^1024, beyond the doubles.
const StoreCase store_cases[] = {
    {"tieStaysEven", [] { return Extended(1.0) + exact(1, -53); }, 1.0},
    {"tieGoesUpToEven", [] { return Extended(1.0) + exact(3, -53); }, 1.0 + 0x1p-51},
    {"aboveTieGoesUp", [] { return Extended(1.0) + exact(0x802, -64); }, 1.0 + 0x1p-52},
    // The sum is first rounded to 64 bits, onto a tie, which the store then breaks to even: the
    // exact sum would have gone up.
    {"roundedTwiceAsX87Does", [] { return (Extended(1.0) + exact(1, -53)) + exact(1, -70); }, 1.0},
    {"halfTheSmallestSubnormalIsATieToZero", [] { return exact(1, -1075); }, 0.0},
    {"negativeTieToZeroKeepsItsSign", [] { return Extended(0) - exact(1, -1075); }, -0.0},
    {"threeHalfSubnormalsTieToTwo", [] { return exact(3, -1075); }, 0x1p-1073},
    {"aboveHalfTheSmallestSubnormalGoesUp", [] { return exact(1, -1075) + exact(1, -1100); }, 0x1p-1074},
    {"subnormalKeepsItsBits", [] { return exact(0x8000000001, -1100); }, 0x8000000001p-1100},
    {"farBelowTheDoublesIsZero", [] { return exact(1, -2000); }, 0.0},
    {"lessThanATieAboveTheLargestDouble", [] { return Extended(DBL_MAX) + exact(1, 969); }, DBL_MAX},
    {"aTieAboveTheLargestDoubleOverflows", [] { return Extended(DBL_MAX) + exact(1, 970); }, std::nullopt},
    {"negativeOverflow", [] { return Extended(0) - exact(1, 1024); }, std::nullopt},
    {"infinityOverflows", infinity, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(X87Stores, StoreDouble, testing::ValuesIn(store_cases),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// A plain TEST can share the name StoreDouble with the parameterized suite, because GoogleTest
// registers that one under its prefix, as X87Stores/StoreDouble.
TEST(StoreDouble, nanIsAnInvalidOperation)
{
    try {
        // Zero times infinity yields the NaN by arithmetic, and the store must then report an
        // invalid operation and not an overflow.
        store_double(Extended(0.0) * infinity());
        ADD_FAILURE() << "no failure";
    } catch (const GameError& e) {
        EXPECT_EQ(std::string(e.what()), messages::fp_invalid_operation);
    }
}

// Here an empty result means an invalid operation, for values out of range as well as for infinity
// and NaN. In StoreCase, by contrast, infinity is an overflow.
struct RoundingCase {
    const char* name;
    Extended (*value)();
    std::optional<std::int64_t> rounded; // none: an invalid operation
};

void PrintTo(const RoundingCase& c, std::ostream* out) { *out << c.name; }

class RoundToInt64 : public testing::TestWithParam<RoundingCase> {};

TEST_P(RoundToInt64, goesToTheNearestTiesToEven)
{
    const RoundingCase& c = GetParam();
    if (c.rounded) {
        EXPECT_EQ(round_to_int64(c.value()), *c.rounded);
    } else {
        try {
            // The result is kept so that a missing failure reports which number came back.
            const std::int64_t rounded = round_to_int64(c.value());
            ADD_FAILURE() << "rounded to " << rounded;
        } catch (const GameError& e) {
            EXPECT_EQ(std::string(e.what()), messages::fp_invalid_operation);
        }
    }
}

// Both ends of the range are exact as Extended: 2^63 - 1 needs 63 bits, which a double could not
// hold.
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

// justBelowAHalf is 0.5 - 2^-65. Adding 0.5 and truncating would fail on it: the sum 1 - 2^-65 is
// itself a tie in 64 bits and rounds to 1, where 0 is expected. halfBelowTwoToTheSixtyThird is
// 2^63 - 0.5, whose even neighbour is 2^63, so the range has to be judged after rounding.
const RoundingCase rounding_cases[] = {
    {"twoAndAHalf", [] { return Extended(2.5); }, 2},
    {"threeAndAHalf", [] { return Extended(3.5); }, 4},
    {"minusTwoAndAHalf", [] { return Extended(-2.5); }, -2},
    {"minusThreeAndAHalf", [] { return Extended(-3.5); }, -4},
    {"justBelowAHalf", [] { return exact(0xffffffffffffffff, -65); }, 0},
    {"justAboveAHalf", [] { return exact(0x8000000000000001, -64); }, 1},
    // Halves that only the 64-bit significand holds.
    {"halfAboveTwoToTheSixtySecond", [] { return exact((std::uint64_t{1} << 63) + 1, -1); }, std::int64_t{1} << 62},
    {"halfBelowTwoToTheSixtyThirdIsOutOfRange", [] { return exact(~std::uint64_t{0}, -1); }, std::nullopt},
    {"largestInt64", [] { return Extended(int64_max); }, int64_max},
    {"smallestInt64", [] { return Extended(int64_min); }, int64_min},
    {"belowTheSmallestInt64", [] { return Extended(int64_min) - 1; }, std::nullopt},
    {"twoToTheSixtyThird", [] { return exact(1, 63); }, std::nullopt},
    {"infinity", infinity, std::nullopt},
    {"nan", [] { return infinity() - infinity(); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Values, RoundToInt64, testing::ValuesIn(rounding_cases),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// The expected result is integer + value, rounded once. The double may lie outside the 64-bit
// range as long as the sum does not.
struct IntegerSumCase {
    const char* name;
    std::int64_t integer;
    double value;
    std::optional<std::int64_t> rounded; // none: an invalid operation
};

void PrintTo(const IntegerSumCase& c, std::ostream* out) { *out << c.name; }

class RoundIntegerSum : public testing::TestWithParam<IntegerSumCase> {};

// The exact sum is rounded, on both sides of 2^62, where the whole part changes the way it is
// converted, and at the ends of the 64-bit range.
TEST_P(RoundIntegerSum, roundsTheExactSumTiesToEven)
{
    const IntegerSumCase& c = GetParam();
    if (c.rounded) {
        // Rounding the double first would give other results: 1 + 2.5 is 3.5 and goes to 4,
        // whereas 2.5 rounded alone is 2 and would lead to 3.
        EXPECT_EQ(round_integer_sum(c.integer, c.value), *c.rounded);
    } else {
        try {
            const std::int64_t rounded = round_integer_sum(c.integer, c.value);
            ADD_FAILURE() << "rounded to " << rounded;
        } catch (const GameError& e) {
            EXPECT_EQ(std::string(e.what()), messages::fp_invalid_operation);
        }
    }
}

constexpr double two_to_62 = 0x1p62;
constexpr double two_to_63 = 0x1p63;

// Doubles just below 2^62 are 512 apart and just below 2^63 they are 1024 apart, so two_to_62 -
// 512 and two_to_63 - 1024 are the nearest doubles under those limits. In largestInt64, -1024 +
// 2^63 - 1024 is 2^63 - 2048, which is int64_max - 2047. In twoToTheSixtyThirdBroughtBackIntoRange
// the double alone is too large, but the sum is 0. In pastTheSmallestInt64, -2^63 - 0.75 rounds to
// -2^63 - 1, one below the range.
const IntegerSumCase integer_sum_cases[] = {
    {"halfGoesToEven", 0, 2.5, 2},
    {"halfPlusOneGoesToEven", 1, 2.5, 4},
    {"negativeHalfGoesToEven", 0, -2.5, -2},
    {"minusOneAndAHalfIsMinusTwo", -1, -0.5, -2},
    {"justBelowTwoToTheSixtySecond", -7, two_to_62 - 512, (std::int64_t{1} << 62) - 519},
    {"twoToTheSixtySecond", -7, two_to_62, (std::int64_t{1} << 62) - 7},
    {"minusTwoToTheSixtySecond", 7, -two_to_62, -(std::int64_t{1} << 62) + 7},
    {"twoToTheSixtyThirdBroughtBackIntoRange", int64_min, two_to_63, 0},
    {"largestInt64", -1024, two_to_63 - 1024, int64_max - 2047},
    {"smallestInt64", 0, -two_to_63, int64_min},
    {"pastTheLargestInt64", int64_max, 1.0, std::nullopt},
    {"pastTheSmallestInt64", int64_min, -0.75, std::nullopt},
    {"twoToTheSixtyThird", 0, two_to_63, std::nullopt},
    {"twoToTheSixtyFourth", int64_min, 0x1p64, std::nullopt},
    {"nan", 0, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Sums, RoundIntegerSum, testing::ValuesIn(integer_sum_cases),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(ExtendedConversions, everyInt64AndUint64IsExact)
{
    // Each value's lowest bit is set, so that a conversion through a double would lose it.
    const std::int64_t signed_values[] = {int64_max, int64_min + 1, (std::int64_t{1} << 53) + 1, -3};
    for (const std::int64_t v : signed_values)
        EXPECT_EQ(round_to_int64(Extended(v)), v);
    // 2^64 - 1 fills the 64-bit significand, so the subtraction on the right is exact and builds
    // the same value without converting a large integer.
    EXPECT_TRUE(identical(Extended(~std::uint64_t{0}), exact(1, 64) - 1));
    // The smallest 32-bit integer has no positive counterpart in its own type, so a conversion
    // that negated it in 32 bits would go wrong here.
    EXPECT_TRUE(identical(Extended(std::numeric_limits<std::int32_t>::min()), Extended(-0x1p31)));
}

// The message is a view and owns no text, so what it refers to must outlive the case.
struct DivisionFault {
    const char* name;
    double dividend;
    std::string_view message;
};

void PrintTo(const DivisionFault& c, std::ostream* out) { *out << c.name; }

class CheckedDivide : public testing::TestWithParam<DivisionFault> {};

// The divisor is zero in each case, and the dividend alone decides which message is expected.
TEST_P(CheckedDivide, byZeroFailsWithItsMessage)
{
    try {
        checked_divide(Extended(GetParam().dividend), Extended(0.0));
        ADD_FAILURE() << "no failure";
    } catch (const GameError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// A zero or NaN dividend is an invalid operation; a nonzero one is a division by zero whatever its
// sign or size, including the infinity that HUGE_VAL stands for.
INSTANTIATE_TEST_SUITE_P(Dividends, CheckedDivide,
                         testing::Values(DivisionFault{"zero", 0.0, messages::fp_invalid_operation},
                                         DivisionFault{"nan", std::nan(""), messages::fp_invalid_operation},
                                         DivisionFault{"positive", 1.0, messages::fp_zero_divide},
                                         DivisionFault{"negative", -1e-300, messages::fp_zero_divide},
                                         DivisionFault{"infinite", HUGE_VAL, messages::fp_zero_divide}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

} // namespace
