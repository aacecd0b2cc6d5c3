// SPDX-License-Identifier: MIT
// 128-bit integers: the compiler's own where it has them, else two 64-bit halves.
#pragma once

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace quorvane {

// A 128-bit two's-complement integer in two 64-bit halves, with the results of the built-in
// 128-bit types: conversions from narrower integers extend the sign, arithmetic wraps modulo
// 2^128, signed division truncates towards zero. 32-bit compilers have no built-in 128-bit type.
template <bool is_signed>
class PortableWideInteger {
public:
    constexpr PortableWideInteger() = default;
    template <std::integral Integer>
    constexpr PortableWideInteger(Integer value) // NOLINT(google-explicit-constructor): promotes as the built-in type
        : low_(static_cast<std::uint64_t>(value))
    {
        if constexpr (std::is_signed_v<Integer>)
            high_ = value < 0 ? ~std::uint64_t{0} : 0;
    }
    // The same bits, read with the other signedness, as a cast between the built-in types.
    explicit constexpr PortableWideInteger(const PortableWideInteger<!is_signed>& other)
        : high_(other.high_half()), low_(other.low_half())
    {
    }
    // Truncation towards zero; only for values within the range, as for the built-in type.
    template <std::floating_point Real>
    explicit PortableWideInteger(Real value)
    {
        const Real magnitude = std::trunc(std::fabs(value));
        // Scaling by 2^-64 is exact, and so is the difference: it is the low bits of magnitude.
        const Real high = std::floor(magnitude * Real{0x1p-64});
        high_ = static_cast<std::uint64_t>(high);
        low_ = static_cast<std::uint64_t>(magnitude - high * Real{0x1p64});
        if (value < 0)
            *this = -*this;
    }

    static constexpr PortableWideInteger from_halves(std::uint64_t high, std::uint64_t low)
    {
        PortableWideInteger result;
        result.high_ = high;
        result.low_ = low;
        return result;
    }
    constexpr std::uint64_t high_half() const { return high_; }
    constexpr std::uint64_t low_half() const { return low_; }

    // The low bits, as a narrowing cast of the built-in type keeps them.
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) explicit constexpr operator Integer() const
    {
        return static_cast<Integer>(low_);
    }
    explicit constexpr operator bool() const { return (high_ | low_) != 0; }

    friend constexpr PortableWideInteger operator+(PortableWideInteger a, PortableWideInteger b)
    {
        const std::uint64_t low = a.low_ + b.low_;
        return from_halves(a.high_ + b.high_ + std::uint64_t{low < a.low_}, low);
    }
    friend constexpr PortableWideInteger operator-(PortableWideInteger a, PortableWideInteger b)
    {
        return from_halves(a.high_ - b.high_ - std::uint64_t{a.low_ < b.low_}, a.low_ - b.low_);
    }
    friend constexpr PortableWideInteger operator-(PortableWideInteger a) { return PortableWideInteger{} - a; }
    friend constexpr PortableWideInteger operator*(PortableWideInteger a, PortableWideInteger b)
    {
        PortableWideInteger product = multiply_halves(a.low_, b.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }
    friend constexpr PortableWideInteger operator/(PortableWideInteger a, PortableWideInteger b)
    {
        return divide(a, b).quotient;
    }
    friend constexpr PortableWideInteger operator%(PortableWideInteger a, PortableWideInteger b)
    {
        return divide(a, b).remainder;
    }
    friend constexpr PortableWideInteger operator&(PortableWideInteger a, PortableWideInteger b)
    {
        return from_halves(a.high_ & b.high_, a.low_ & b.low_);
    }

    constexpr PortableWideInteger& operator+=(PortableWideInteger other) { return *this = *this + other; }
    constexpr PortableWideInteger& operator-=(PortableWideInteger other) { return *this = *this - other; }
    constexpr PortableWideInteger& operator*=(PortableWideInteger other) { return *this = *this * other; }
    constexpr PortableWideInteger& operator/=(PortableWideInteger other) { return *this = *this / other; }
    constexpr PortableWideInteger& operator++() { return *this += 1; }
    constexpr PortableWideInteger& operator--() { return *this -= 1; }

    friend constexpr bool operator==(PortableWideInteger a, PortableWideInteger b)
    {
        return a.high_ == b.high_ && a.low_ == b.low_;
    }
    friend constexpr std::strong_ordering operator<=>(PortableWideInteger a, PortableWideInteger b)
    {
        if (a.high_ != b.high_) {
            if constexpr (is_signed)
                return static_cast<std::int64_t>(a.high_) <=> static_cast<std::int64_t>(b.high_);
            else
                return a.high_ <=> b.high_;
        }
        return a.low_ <=> b.low_;
    }

private:
    struct Division {
        PortableWideInteger quotient;
        PortableWideInteger remainder;
    };

    constexpr bool negative() const { return is_signed && (high_ >> 63) != 0; }

    // The full 128-bit product of two 64-bit halves, from four 32-bit products.
    static constexpr PortableWideInteger multiply_halves(std::uint64_t a, std::uint64_t b)
    {
        constexpr std::uint64_t mask = 0xffff'ffff;
        const std::uint64_t low_low = (a & mask) * (b & mask);
        const std::uint64_t low_high = (a & mask) * (b >> 32);
        const std::uint64_t high_low = (a >> 32) * (b & mask);
        const std::uint64_t high_high = (a >> 32) * (b >> 32);
        const std::uint64_t middle = (low_low >> 32) + (low_high & mask) + (high_low & mask);
        return from_halves(high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
                           (middle << 32) | (low_low & mask));
    }

    // Long division of the magnitudes, a bit at a time; the quotient takes the sign of the
    // operands' product and the remainder the dividend's. A zero divisor, undefined for the
    // built-in type, gives a quotient of all ones here.
    static constexpr Division divide(PortableWideInteger dividend, PortableWideInteger divisor)
    {
        const bool dividend_negative = dividend.negative();
        const bool divisor_negative = divisor.negative();
        const PortableWideInteger<false> n(dividend_negative ? -dividend : dividend);
        const PortableWideInteger<false> d(divisor_negative ? -divisor : divisor);
        PortableWideInteger<false> quotient;
        PortableWideInteger<false> remainder;
        for (int bit = 127; bit >= 0; --bit) {
            const std::uint64_t half = bit >= 64 ? n.high_half() : n.low_half();
            const std::uint64_t next = (half >> (bit % 64)) & 1;
            remainder = PortableWideInteger<false>::from_halves(
                (remainder.high_half() << 1) | (remainder.low_half() >> 63), (remainder.low_half() << 1) | next);
            quotient = PortableWideInteger<false>::from_halves(
                (quotient.high_half() << 1) | (quotient.low_half() >> 63), quotient.low_half() << 1);
            if (remainder >= d) {
                remainder -= d;
                quotient = PortableWideInteger<false>::from_halves(quotient.high_half(), quotient.low_half() | 1);
            }
        }
        const PortableWideInteger q(quotient);
        const PortableWideInteger r(remainder);
        return {dividend_negative != divisor_negative ? -q : q, dividend_negative ? -r : r};
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

using PortableInt128 = PortableWideInteger<true>;
using PortableUint128 = PortableWideInteger<false>;

// 128-bit integers, for sums of 64-bit values that must not wrap. The built-in types are a GNU
// extension of 64-bit targets (__extension__ lets -Wpedantic accept them); elsewhere the
// portable class stands in, with the same results.
#ifdef __SIZEOF_INT128__
__extension__ using int128 = __int128;
__extension__ using uint128 = unsigned __int128;
#else
using int128 = PortableInt128;
using uint128 = PortableUint128;
#endif

} // namespace quorvane
