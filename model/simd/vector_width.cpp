// SPDX-License-Identifier: MIT
// The widest vectors of this processor, from the instruction sets it reports.
#include "simd/vector_width.h"

namespace quorvane {

VectorWidth widest_vectors()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") != 0)
        return VectorWidth::avx2;
#endif
    return VectorWidth::none;
}

} // namespace quorvane
