// SPDX-License-Identifier: MIT
// The vector widths the model's vector code may use, and the widest this processor has.
#pragma once

namespace quorvane {

// The widest vector instructions of the processor that the model's vector code uses: AVX2 on
// x86-64; none elsewhere or without it, where that code runs on the 16-byte vectors every
// architecture's compiler makes (SSE2, NEON) or lane by lane. A processor with AVX-512 takes
// the AVX2 code, since no processor that the tests run on or emulate has AVX-512. A width may
// only be asked for where it is at most the widest.
enum class VectorWidth { none = 1, avx2 = 32 };

VectorWidth widest_vectors();

} // namespace quorvane
