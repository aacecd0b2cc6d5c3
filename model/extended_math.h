// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace quorvane {

// The game's expressions are evaluated in long double (x87: 64-bit significand) and rounded
// when stored; faults are found by explicit checks, not by the floating-point environment.
static_assert(sizeof(long double) > sizeof(double), "the game needs an extended-precision long double");

[[noreturn]] void raise_invalid_operation();
[[noreturn]] void raise_overflow();

// Rounds to a double as a store does: NaN is an invalid operation, a finite value too large
// for a double is an overflow. Inline: every sector of every capacity stores one.
inline double store_double(long double value)
{
    if (std::isnan(value))
        raise_invalid_operation();
    const double stored = static_cast<double>(value);
    if (std::isinf(stored))
        raise_overflow();
    return stored;
}

// Nearest 64-bit integer, ties to even; NaN or a value out of range is an invalid operation.
std::int64_t round_to_int64(long double value);

// Nearest 64-bit integer to the exact sum integer + value, ties to even; an invalid operation
// when that does not fit. The sum is never formed in floating point, where it could round.
std::int64_t round_integer_sum(std::int64_t integer, double value);

// Quotient with the faults of a division: 0/0 is invalid, x/0 a division by zero.
long double checked_divide(long double dividend, long double divisor);

// Decimal text: "-" first when negative, no plus sign, no leading zeros, no grouping.
std::string integer_text(std::int64_t value);

} // namespace quorvane
