// SPDX-License-Identifier: MIT
// The extended-precision type of the game's expressions (long double or a software type on MPFR)
// and its roundings to doubles and integers.
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <string>

// The game's expressions are evaluated with a 64-bit significand, x87's exponent range and
// round-to-nearest-even at every operation, then rounded when stored. Where long double is x87's
// 80-bit format it is that type; elsewhere (or when QUORVANE_SOFT_EXTENDED is defined) a software
// type built on MPFR gives the same results bit for bit.
#if !defined(QUORVANE_SOFT_EXTENDED) && !(LDBL_MANT_DIG == 64 && LDBL_MIN_EXP == -16381 && LDBL_MAX_EXP == 16384)
#error "long double is not x87's 80-bit format here: build with QUORVANE_SOFT_EXTENDED"
#endif

#ifdef QUORVANE_SOFT_EXTENDED
// mpfr.h declares its intmax_t conversions only after <cstdint>.
#include <mpfr.h>
#endif

namespace quorvane {

#ifndef QUORVANE_SOFT_EXTENDED

using Extended = long double;

// A decimal constant held at extended precision: the compiler rounds it once, to nearest.
constexpr long double operator""_ext(long double value) { return value; }

#else

class Extended {
public:
    // The bits of x87's format, in MPFR's convention (significand in [1/2, 1)): the smallest
    // subnormal is 2^-16445 and the largest finite value is below 2^16384.
    static constexpr mpfr_prec_t significand_bits = 64;
    static constexpr mpfr_exp_t smallest_exponent = -16444;
    static constexpr mpfr_exp_t largest_exponent = 16384;

    Extended() : Extended(0.0) {}
    // Exact, as the conversions of the hardware type are: every double and every 64-bit
    // integer has a 64-bit significand.
    Extended(double value); // NOLINT(google-explicit-constructor): promotes as long double does
    template <std::signed_integral Integer>
    Extended(Integer value) // NOLINT(google-explicit-constructor)
    {
        init();
        mpfr_set_sj(value_, static_cast<std::intmax_t>(value), MPFR_RNDN);
    }
    template <std::unsigned_integral Integer>
    Extended(Integer value) // NOLINT(google-explicit-constructor)
    {
        init();
        mpfr_set_uj(value_, static_cast<std::uintmax_t>(value), MPFR_RNDN);
    }
    Extended(const Extended& other);
    Extended& operator=(const Extended& other);
    ~Extended() = default;

    // The value nearest to a decimal number, ties to even.
    static Extended from_decimal(const char* text);

    // To nearest, ties to even, over the doubles' whole range with their subnormals, as a
    // store of the hardware type rounds; beyond it, an infinity.
    explicit operator double() const;
    // Truncation; only for whole values within the range of the type, as the callers ensure.
    explicit operator std::int64_t() const;

    friend Extended operator+(const Extended& a, const Extended& b);
    friend Extended operator-(const Extended& a, const Extended& b);
    friend Extended operator*(const Extended& a, const Extended& b);
    friend Extended operator/(const Extended& a, const Extended& b);
    friend Extended operator-(const Extended& a);

    // Comparisons with a NaN are false, except !=.
    friend bool operator==(const Extended& a, const Extended& b) { return mpfr_equal_p(a.value_, b.value_) != 0; }
    friend bool operator<(const Extended& a, const Extended& b) { return mpfr_less_p(a.value_, b.value_) != 0; }
    friend bool operator<=(const Extended& a, const Extended& b) { return mpfr_lessequal_p(a.value_, b.value_) != 0; }
    friend bool operator>(const Extended& a, const Extended& b) { return mpfr_greater_p(a.value_, b.value_) != 0; }
    friend bool operator>=(const Extended& a, const Extended& b)
    {
        return mpfr_greaterequal_p(a.value_, b.value_) != 0;
    }

    friend bool isnan(const Extended& x) { return mpfr_nan_p(x.value_) != 0; }
    friend bool isinf(const Extended& x) { return mpfr_inf_p(x.value_) != 0; }
    friend bool signbit(const Extended& x) { return mpfr_signbit(x.value_) != 0; }
    friend Extended floor(const Extended& x);
    // x = fraction × 2^exponent with |fraction| in [1/2, 1), as std::frexp does; exact.
    friend Extended frexp(const Extended& x, int* exponent);
    // x × 2^exponent, rounded as a product is.
    friend Extended ldexp(const Extended& x, int exponent);

private:
    // The significand lives in the object itself (MPFR's custom interface): no allocation,
    // and a copy is a copy of the bits.
    static constexpr std::size_t limb_count = (significand_bits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
    void init()
    {
        mpfr_custom_init(limbs_, significand_bits);
        mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, significand_bits, limbs_);
    }
    template <typename Operation>
    static Extended rounded(Operation operation);

    mpfr_t value_;
    mp_limb_t limbs_[limb_count]; // NOLINT(*-avoid-c-arrays)
};

// A decimal constant held at extended precision, rounded once to nearest. The value is read
// from the literal's text once, on first use.
template <char... digits>
const Extended& operator""_ext()
{
    static const char text[] = {digits..., '\0'};
    static const Extended value = Extended::from_decimal(text);
    return value;
}

#endif

[[noreturn]] void raise_invalid_operation();
[[noreturn]] void raise_overflow();

// Rounds to a double as a store does: NaN is an invalid operation, a finite value too large
// for a double is an overflow. Inline: every sector of every capacity stores one.
inline double store_double(const Extended& value)
{
    using std::isnan;
    if (isnan(value))
        raise_invalid_operation();
    const double stored = static_cast<double>(value);
    if (std::isinf(stored))
        raise_overflow();
    return stored;
}

// Nearest 64-bit integer, ties to even; NaN or a value out of range is an invalid operation.
std::int64_t round_to_int64(const Extended& value);

// Nearest 64-bit integer to the exact sum integer + value, ties to even; an invalid operation
// when that does not fit. The sum is never formed in floating point, where it could round.
std::int64_t round_integer_sum(std::int64_t integer, double value);

// Quotient with the faults of a division: 0/0 is invalid, x/0 a division by zero.
Extended checked_divide(const Extended& dividend, const Extended& divisor);

// Decimal text: "-" first when negative, no plus sign, no leading zeros, no grouping.
std::string integer_text(std::int64_t value);

} // namespace quorvane
