// SPDX-License-Identifier: MIT
// The vector widths this processor runs, for the tests that try every one.
#pragma once

#include "simd/vector_width.h"

#include <vector>

// Every vector width this processor can run, from none up to its widest, for tests that
// compare them.
inline std::vector<quorvane::VectorWidth> vector_widths_here()
{
    using quorvane::VectorWidth;
    std::vector<VectorWidth> widths{VectorWidth::none};
    if (quorvane::widest_vectors() >= VectorWidth::avx2)
        widths.push_back(VectorWidth::avx2);
    return widths;
}
