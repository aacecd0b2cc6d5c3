// SPDX-License-Identifier: MIT
// Prints the widest vectors the model chooses on this processor ("none" or "avx2"),
// so that a check run under an emulated processor can tell which paths it ran.
#include "simd/vector_width.h"

#include <cstdio>

int main()
{
    switch (quorvane::widest_vectors()) {
    case quorvane::VectorWidth::avx2:
        std::puts("avx2");
        break;
    case quorvane::VectorWidth::none:
        std::puts("none");
        break;
    }
    return 0;
}
