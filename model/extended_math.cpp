// SPDX-License-Identifier: MIT
#include "extended_math.h"

#include "game_error.h"
#include "messages.h"

#include <cmath>
#include <limits>

namespace quorvane {

double store_double(long double value)
{
    if (std::isnan(value))
        throw GameError(std::string(messages::fp_invalid_operation));
    const double stored = static_cast<double>(value);
    if (std::isinf(stored))
        throw GameError(std::string(messages::fp_overflow));
    return stored;
}

std::int64_t round_to_int64(long double value)
{
    if (std::isnan(value))
        throw GameError(std::string(messages::fp_invalid_operation));
    // floor and the difference are exact in long double, so the tie is seen exactly.
    long double rounded = std::floor(value);
    const long double fraction = value - rounded;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(rounded, 2.0L) != 0.0L))
        rounded += 1.0L;
    constexpr long double two_to_63 = 9223372036854775808.0L;
    if (!(rounded >= -two_to_63 && rounded < two_to_63))
        throw GameError(std::string(messages::fp_invalid_operation));
    return static_cast<std::int64_t>(rounded);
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

std::string integer_text(std::int64_t value)
{
    return std::to_string(value);
}

} // namespace quorvane
