// SPDX-License-Identifier: MIT
// The software extended type's operations on MPFR, and the rounding, division and failures of
// the game's extended expressions.
#include "extended_math.h"

#include "game_error.h"
#include "messages.h"
#include "wide_integers.h"

#include <cmath>
#include <limits>

namespace quorvane {

#ifdef QUORVANE_SOFT_EXTENDED

namespace {

// MPFR rounds to the exponent range of the calling thread; each operation works in x87's and
// then gives the caller's back, so that no other user of MPFR sees the change.
class X87ExponentRange {
public:
    X87ExponentRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax())
    {
        mpfr_set_emin(Extended::smallest_exponent);
        mpfr_set_emax(Extended::largest_exponent);
    }
    ~X87ExponentRange()
    {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    X87ExponentRange(const X87ExponentRange&) = delete;
    X87ExponentRange& operator=(const X87ExponentRange&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

} // namespace

// The operation rounds to 64 bits within the range; mpfr_subnormalize then rounds a result
// below the smallest normal value again, to the bits a subnormal keeps, taking the first
// rounding into account so that the value is rounded once.
template <typename Operation>
Extended Extended::rounded(Operation operation)
{
    const X87ExponentRange range;
    Extended result;
    const int direction = operation(result.value_);
    mpfr_subnormalize(result.value_, direction, MPFR_RNDN);
    return result;
}

Extended::Extended(double value)
{
    init();
    mpfr_set_d(value_, value, MPFR_RNDN);
}

Extended::Extended(const Extended& other)
{
    init();
    mpfr_set(value_, other.value_, MPFR_RNDN);
}

Extended& Extended::operator=(const Extended& other)
{
    if (this != &other)
        mpfr_set(value_, other.value_, MPFR_RNDN);
    return *this;
}

Extended Extended::from_decimal(const char* text)
{
    return rounded([text](mpfr_ptr r) { return mpfr_set_str(r, text, 10, MPFR_RNDN); });
}

Extended::operator double() const { return mpfr_get_d(value_, MPFR_RNDN); }

Extended::operator std::int64_t() const { return static_cast<std::int64_t>(mpfr_get_sj(value_, MPFR_RNDZ)); }

Extended operator+(const Extended& a, const Extended& b)
{
    return Extended::rounded([&](mpfr_ptr r) { return mpfr_add(r, a.value_, b.value_, MPFR_RNDN); });
}

Extended operator-(const Extended& a, const Extended& b)
{
    return Extended::rounded([&](mpfr_ptr r) { return mpfr_sub(r, a.value_, b.value_, MPFR_RNDN); });
}

Extended operator*(const Extended& a, const Extended& b)
{
    return Extended::rounded([&](mpfr_ptr r) { return mpfr_mul(r, a.value_, b.value_, MPFR_RNDN); });
}

Extended operator/(const Extended& a, const Extended& b)
{
    return Extended::rounded([&](mpfr_ptr r) { return mpfr_div(r, a.value_, b.value_, MPFR_RNDN); });
}

Extended operator-(const Extended& a)
{
    return Extended::rounded([&](mpfr_ptr r) { return mpfr_neg(r, a.value_, MPFR_RNDN); });
}

Extended floor(const Extended& x)
{
    return Extended::rounded([&](mpfr_ptr r) { return mpfr_floor(r, x.value_); });
}

Extended frexp(const Extended& x, int* exponent)
{
    mpfr_exp_t e = 0;
    Extended result = Extended::rounded([&](mpfr_ptr r) { return mpfr_frexp(&e, r, x.value_, MPFR_RNDN); });
    *exponent = static_cast<int>(e);
    return result;
}

Extended ldexp(const Extended& x, int exponent)
{
    return Extended::rounded([&](mpfr_ptr r) { return mpfr_mul_2si(r, x.value_, exponent, MPFR_RNDN); });
}

#endif

void raise_invalid_operation() { throw GameError(std::string(messages::fp_invalid_operation)); }

void raise_overflow() { throw GameError(std::string(messages::fp_overflow)); }

std::int64_t round_to_int64(const Extended& value)
{
    using std::floor;
    const Extended two_to_63 = 0x1p63;
    const Extended whole = floor(value);
    if (!(whole >= -two_to_63 && whole < two_to_63)) // NaN fails both comparisons
        throw GameError(std::string(messages::fp_invalid_operation));
    std::int64_t rounded = static_cast<std::int64_t>(whole);
    // The fraction is exact at extended precision, so a tie is seen exactly.
    const Extended fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && (rounded & 1) != 0)) {
        if (rounded == std::numeric_limits<std::int64_t>::max())
            throw GameError(std::string(messages::fp_invalid_operation));
        ++rounded;
    }
    return rounded;
}

std::int64_t round_integer_sum(std::int64_t integer, double value)
{
    // Beyond 2^64 no 64-bit integer brings the sum back into range; NaN fails the test too.
    if (!(std::fabs(value) < 0x1p64))
        throw GameError(std::string(messages::fp_invalid_operation));
    const double whole = std::floor(value);
    // Within 2^62 the whole part converts through a 64-bit integer, one instruction, rather than
    // the library call that a 128-bit conversion is.
    const int128 whole_part =
        std::fabs(value) < 0x1p62 ? static_cast<int128>(static_cast<std::int64_t>(whole)) : static_cast<int128>(whole);
    int128 sum = whole_part + integer;
    // From 2^52 on every double is whole; below, whole + 0.5 is exact.
    if (std::fabs(value) < 0x1p52) {
        const double half = whole + 0.5;
        if (value > half || (value == half && (sum & 1) != 0))
            ++sum;
    }
    if (sum < std::numeric_limits<std::int64_t>::min() || sum > std::numeric_limits<std::int64_t>::max())
        throw GameError(std::string(messages::fp_invalid_operation));
    return static_cast<std::int64_t>(sum);
}

Extended checked_divide(const Extended& dividend, const Extended& divisor)
{
    using std::isnan;
    if (divisor == 0) {
        if (dividend == 0 || isnan(dividend))
            throw GameError(std::string(messages::fp_invalid_operation));
        throw GameError(std::string(messages::fp_zero_divide));
    }
    return dividend / divisor;
}

std::string integer_text(std::int64_t value) { return std::to_string(value); }

} // namespace quorvane
