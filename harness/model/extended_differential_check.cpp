// SPDX-License-Identifier: MIT
// The same operations on the same input, once with long double (x87) and once with the software
// extended type: every failure, panel line, written file and number of the state must agree
// byte for byte.
#include "fuzz_checks.h"
#include "operations_transcript.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string_view line_at(std::string_view text, std::size_t position)
{
    const std::size_t start = text.rfind('\n', position == 0 ? 0 : position - 1);
    const std::size_t from = start == std::string_view::npos || position == 0 ? 0 : start + 1;
    return text.substr(from, text.find('\n', from) - from);
}

} // namespace

void fuzz::check_extended_differential_input(const std::uint8_t* data, std::size_t size)
{
    const std::string hardware = quorvane::operations_transcript(data, size);
    const std::string software = quorvane_soft::operations_transcript(data, size);
    if (hardware != software) {
        std::size_t k = 0;
        while (k < hardware.size() && k < software.size() && hardware[k] == software[k])
            ++k;
        const std::string_view h = line_at(hardware, k);
        const std::string_view s = line_at(software, k);
        std::fprintf(stderr, "extended types disagree at byte %zu:\n  long double: %.*s\n  software:    %.*s\n", k,
                     static_cast<int>(h.size()), h.data(), static_cast<int>(s.size()), s.data());
        std::abort();
    }
}
