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
    for (const VectorWidth width : {VectorWidth::avx2, VectorWidth::avx512}) {
        if (quorvane::widest_vectors() >= width)
            widths.push_back(width);
    }
    return widths;
}
