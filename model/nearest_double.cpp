// SPDX-License-Identifier: MIT
// Decimal text to the nearest double: std::from_chars, or the C library where that rounds twice.
#include "nearest_double.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quorvane {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_digits(const char* at, const char* last)
{
    while (at != last && is_digit(*at))
        ++at;
    return at;
}

// The end of the longest decimal number at first in from_chars's general format (a minus sign,
// digits with an optional point, an optional exponent); first when there is none.
const char* general_format_end(const char* first, const char* last)
{
    const char* const mantissa = first != last && *first == '-' ? first + 1 : first;
    const char* at = skip_digits(mantissa, last);
    bool digits = at != mantissa;
    if (at != last && *at == '.') {
        const char* fraction = at + 1;
        at = skip_digits(fraction, last);
        digits = digits || at != fraction;
    }
    if (!digits)
        return first;
    if (at != last && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent != last && (*exponent == '+' || *exponent == '-'))
            ++exponent;
        const char* exponent_end = skip_digits(exponent, last);
        if (exponent_end != exponent)
            at = exponent_end;
    }
    return at;
}

} // namespace

std::from_chars_result nearest_double_by_c_library(const char* first, const char* last, double& value)
{
    const char* const end = general_format_end(first, last);
    // Infinities, NaNs and what is no number at all are read exactly by from_chars.
    if (end == first)
        return std::from_chars(first, last, value, std::chars_format::general);
    // The "C" locale's decimal point whatever the program's locale; made once, never freed.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (c_locale == locale_t{})
        return std::from_chars(first, last, value, std::chars_format::general);
    const std::string text(first, end);
    const int saved_errno = errno;
    errno = 0;
    const double read = strtod_l(text.c_str(), nullptr, c_locale);
    const bool range_error = errno == ERANGE;
    errno = saved_errno;
    // from_chars's range errors: beyond the largest double, or a non-zero value read as zero.
    // A subnormal result is a value, though strtod flags it too.
    if (std::isinf(read) || (range_error && read == 0.0))
        return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc{}};
}

std::from_chars_result nearest_double(const char* first, const char* last, double& value)
{
    if constexpr (FLT_EVAL_METHOD == 0)
        return std::from_chars(first, last, value, std::chars_format::general);
    else
        return nearest_double_by_c_library(first, last, value);
}

} // namespace quorvane
