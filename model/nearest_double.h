// SPDX-License-Identifier: MIT
// Decimal text to the nearest double, correctly rounded on every architecture.
#pragma once

#include <charconv>

namespace quorvane {

// What std::from_chars reads in its general format, with its results and errors. Where doubles
// are evaluated at x87's precision, libstdc++'s from_chars multiplies at that precision and can
// round twice: there the C library's correctly rounded strtod reads the same span, in the "C"
// locale.
std::from_chars_result nearest_double(const char* first, const char* last, double& value);

// The C library's reading alone, with the same contract: so that it can be tested against
// std::from_chars where both are right.
std::from_chars_result nearest_double_by_c_library(const char* first, const char* last, double& value);

} // namespace quorvane
