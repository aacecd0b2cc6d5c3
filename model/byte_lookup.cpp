// SPDX-License-Identifier: MIT
#include "byte_lookup.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quorvane {

namespace {

// Does 64 table lookups and returns one bit for each, set when the entry is below the bound. The
// public functions pick one of three routes by vector width: a byte at a time, two AVX2 halves of
// 32, or one AVX-512 permutation. All three give the same mask, so the width changes only the
// speed.
std::uint64_t entries_below_bytewise(const std::uint8_t* index, const LookupTable& table, std::uint8_t bound)
{
    std::uint64_t below = 0;
    for (unsigned p = 0; p < 64; ++p)
        below |= std::uint64_t{table[index[p] & 63u] < bound} << p;
    return below;
}

#if defined(__x86_64__)
// The permutation uses only the low six bits of each index byte, so no masking with 63 is needed.
[[gnu::target("avx512bw,avx512vbmi")]] std::uint64_t entries_below_64(const std::uint8_t* index,
                                                                      const LookupTable& table, std::uint8_t bound)
{
    // The zero-masking form: the plain one trips this compiler's warning of an uninitialised value.
    const __m512i entries =
        _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_loadu_si512(index), _mm512_loadu_si512(table.data()));
    return _mm512_cmplt_epu8_mask(entries, _mm512_set1_epi8(static_cast<char>(bound)));
}

// 32 lookups at a time, each a lookup in each 16-byte quarter of the table kept where the
// index's upper bits name that quarter.
[[gnu::target("avx2")]] std::uint32_t entries_below_32(const std::uint8_t* index, const LookupTable& table,
                                                       std::uint8_t bound)
{
    // Masking also clears each byte's top bit, which would make the shuffle below return zero.
    const __m256i at =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index)), _mm256_set1_epi8(63));
    // The shift works on 16-bit lanes, so bits from the neighbouring byte come in and are masked
    // off. Index 37 gives quarter 2, and its low four bits, 5, pick the byte: 16 * 2 + 5 = 37.
    const __m256i quarter = _mm256_and_si256(_mm256_srli_epi16(at, 4), _mm256_set1_epi8(3));
    __m256i entries = _mm256_setzero_si256();
    for (std::size_t q = 0; q < 4; ++q) {
        // The shuffle stays within each 128-bit lane, so both lanes need the same 16 table bytes.
        const __m256i part =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&table[16 * q])));
        const __m256i here = _mm256_cmpeq_epi8(quarter, _mm256_set1_epi8(static_cast<char>(q)));
        entries = _mm256_or_si256(entries, _mm256_and_si256(here, _mm256_shuffle_epi8(part, at)));
    }
    // Unsigned entry < bound is max(entry, bound - 1) == bound - 1, for bound >= 1.
    const __m256i last_below = _mm256_set1_epi8(static_cast<char>(bound - 1));
    const __m256i below = _mm256_cmpeq_epi8(_mm256_max_epu8(entries, last_below), last_below);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(below));
}

[[gnu::target("avx2")]] std::uint64_t entries_below_2x32(const std::uint8_t* index, const LookupTable& table,
                                                         std::uint8_t bound)
{
    // Nothing is below 0, and bound - 1 would wrap to 255 and set every bit.
    if (bound == 0)
        return 0;
    return entries_below_32(&index[0], table, bound) | std::uint64_t{entries_below_32(&index[32], table, bound)} << 32;
}
#endif

} // namespace

// The width is not checked against the processor; the caller must pass one it can run.
std::uint64_t entries_below(const std::uint8_t* index, const LookupTable& table, std::uint8_t bound, VectorWidth width)
{
#if defined(__x86_64__)
    if (width == VectorWidth::avx512)
        return entries_below_64(index, table, bound);
    if (width == VectorWidth::avx2)
        return entries_below_2x32(index, table, bound);
#endif
    (void)width;
    return entries_below_bytewise(index, table, bound);
}

std::uint64_t entries_below(const std::uint8_t* index, const LookupTable& table, std::uint8_t bound)
{
    // Detected once, on the first call.
    static const VectorWidth width = widest_vectors();
    return entries_below(index, table, bound, width);
}

} // namespace quorvane
