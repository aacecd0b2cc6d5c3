// SPDX-License-Identifier: MIT
#include "extended_math.h"

#include "game_error.h"
#include "messages.h"

#include <cmath>
#include <limits>

namespace quorvane {

void raise_invalid_operation() { throw GameError(std::string(messages::fp_invalid_operation)); }

void raise_overflow() { throw GameError(std::string(messages::fp_overflow)); }

std::int64_t round_to_int64(long double value)
{
    constexpr long double two_to_63 = 9223372036854775808.0L;
    const long double floor = std::floor(value);
    if (!(floor >= -two_to_63 && floor < two_to_63)) // NaN fails both comparisons
        throw GameError(std::string(messages::fp_invalid_operation));
    std::int64_t rounded = static_cast<std::int64_t>(floor);
    // The fraction is exact in long double, so a tie is seen exactly.
    const long double fraction = value - floor;
    if (fraction > 0.5L || (fraction == 0.5L && (rounded & 1) != 0)) {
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
    __int128 sum = static_cast<__int128>(whole) + integer;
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

long double checked_divide(long double dividend, long double divisor)
{
    if (divisor == 0.0L) {
        if (dividend == 0.0L || std::isnan(dividend))
            throw GameError(std::string(messages::fp_invalid_operation));
        throw GameError(std::string(messages::fp_zero_divide));
    }
    return dividend / divisor;
}

std::string integer_text(std::int64_t value) { return std::to_string(value); }

} // namespace quorvane
