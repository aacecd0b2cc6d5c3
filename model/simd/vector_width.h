// SPDX-License-Identifier: MIT
// The vector widths the model's vector code may use, and the widest this processor has.
#pragma once

namespace quorvane {

// The widest vector instructions of the processor that the model's vector code uses: AVX2, or
// AVX-512 with its byte instructions (F, BW and VBMI), on x86-64; none elsewhere, where that
// code runs lane by lane. A width may only be asked for where it is at most the widest.
enum class VectorWidth { none = 1, avx2 = 32, avx512 = 64 };

VectorWidth widest_vectors();

} // namespace quorvane
