// SPDX-License-Identifier: MIT
#include "draws_ahead.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <bit>
#include <cstring>

namespace quorvane {

namespace {

// Sixteen lanes, each making four draws in a row: a group of 64 draws. Lane k starts at the
// group's draw 4 k + 1, and the indices of its four draws, which fit a byte each, are packed
// into its 32 bits in the order they are drawn: the group is then stored in draw order as it is.
constexpr std::size_t lanes = 16;
constexpr std::size_t in_a_row = 4;
constexpr std::size_t group = lanes * in_a_row;
static_assert(draws_ahead % group == 0);
constexpr RandomGenerator::Jump by_group = RandomGenerator::jump_of(group);

// Each lane's start, a jump from the seed, as a scale and a shift.
struct LaneStarts {
    std::array<std::uint32_t, lanes> scale;
    std::array<std::uint32_t, lanes> shift;
};
constexpr LaneStarts lane_starts = [] {
    LaneStarts starts{};
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        const RandomGenerator::Jump jump = RandomGenerator::jump_of(in_a_row * lane + 1);
        starts.scale[lane] = jump.scale;
        starts.shift[lane] = jump.shift;
    }
    return starts;
}();

// RandomGenerator::country_of less one, in 32-bit arithmetic so that it runs on any lanes: the
// upper half of seed × 50 from the halves of the seed, exact because the lower half's part
// adds less than one to a whole number before the last shift. (Lanes go by reference: a
// vector passed by value would be passed differently by code built for other processors.)
template <typename Seed>
constexpr void set_drawn_index(const Seed& seed, Seed& index)
{
    const Seed upper = (seed >> 16) * countries;
    const Seed lower = ((seed & 0xFFFFu) * countries) >> 16;
    index = (upper + lower) >> 16;
}

constexpr std::uint32_t drawn_index(std::uint32_t seed)
{
    std::uint32_t index = 0;
    set_drawn_index(seed, index);
    return index;
}
static_assert(drawn_index(0xFFFFFFFFu) == 49 && drawn_index(0x051EB851u) == 0 && drawn_index(0x051EB852u) == 1);

// Where a vector has no instructions of its own, the compiler makes each operation on it lane
// by lane.
void draw_ahead_in_lanes(std::uint32_t seed, DrawnAhead& drawn)
{
    using Lanes = std::uint32_t __attribute__((vector_size(lanes * sizeof(std::uint32_t))));
    Lanes scale{};
    Lanes shift{};
    std::memcpy(&scale, lane_starts.scale.data(), sizeof scale);
    std::memcpy(&shift, lane_starts.shift.data(), sizeof shift);
    Lanes start = scale * seed + shift;
    for (std::size_t at = 0; at < draws_ahead; at += group) {
        Lanes packed{};
        Lanes next = start;
        for (std::size_t k = 0; k < in_a_row; ++k) {
            const std::size_t byte = std::endian::native == std::endian::little ? k : in_a_row - 1 - k;
            Lanes index{};
            set_drawn_index(next, index);
            packed |= index << static_cast<std::uint32_t>(8 * byte);
            next = next * RandomGenerator::multiplier + RandomGenerator::increment;
        }
        std::memcpy(&drawn[at], &packed, sizeof packed);
        start = start * by_group.scale + by_group.shift;
    }
}

#if defined(__x86_64__)
// The upper halves of the 64-bit products seed × 50 of even and odd lanes, which these
// processors make for half the lanes at once, put back together.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i drawn_index_8(__m256i seed)
{
    const __m256i fifty = _mm256_set1_epi32(countries);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(seed, fifty), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(seed, 32), fifty);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// A lane's four draws from `start` on, packed.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i four_drawn_8(__m256i start)
{
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(RandomGenerator::multiplier));
    const __m256i increment = _mm256_set1_epi32(static_cast<int>(RandomGenerator::increment));
    __m256i next = start;
    __m256i packed = drawn_index_8(next);
    next = _mm256_add_epi32(_mm256_mullo_epi32(next, multiplier), increment);
    packed = _mm256_or_si256(packed, _mm256_slli_epi32(drawn_index_8(next), 8));
    next = _mm256_add_epi32(_mm256_mullo_epi32(next, multiplier), increment);
    packed = _mm256_or_si256(packed, _mm256_slli_epi32(drawn_index_8(next), 16));
    next = _mm256_add_epi32(_mm256_mullo_epi32(next, multiplier), increment);
    return _mm256_or_si256(packed, _mm256_slli_epi32(drawn_index_8(next), 24));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i lane_starts_8(std::size_t first_lane, std::uint32_t seed)
{
    const auto* scale = reinterpret_cast<const __m256i*>(&lane_starts.scale[first_lane]);
    const auto* shift = reinterpret_cast<const __m256i*>(&lane_starts.shift[first_lane]);
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_loadu_si256(scale), _mm256_set1_epi32(static_cast<int>(seed))),
                            _mm256_loadu_si256(shift));
}

[[gnu::target("avx2")]] void draw_ahead_avx2(std::uint32_t seed, DrawnAhead& drawn)
{
    const __m256i group_scale = _mm256_set1_epi32(static_cast<int>(by_group.scale));
    const __m256i group_shift = _mm256_set1_epi32(static_cast<int>(by_group.shift));
    __m256i low = lane_starts_8(0, seed);
    __m256i high = lane_starts_8(lanes / 2, seed);
    for (std::size_t at = 0; at < draws_ahead; at += group) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&drawn[at]), four_drawn_8(low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&drawn[at + group / 2]), four_drawn_8(high));
        low = _mm256_add_epi32(_mm256_mullo_epi32(low, group_scale), group_shift);
        high = _mm256_add_epi32(_mm256_mullo_epi32(high, group_scale), group_shift);
    }
}

// GCC 12's AVX-512 intrinsics start from an undefined vector, which its own warning then
// takes for an uninitialised value (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512i drawn_index_16(__m512i seed)
{
    const __m512i fifty = _mm512_set1_epi32(countries);
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(seed, fifty), 32);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(seed, 32), fifty);
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

[[gnu::target("avx512f")]] void draw_ahead_avx512(std::uint32_t seed, DrawnAhead& drawn)
{
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(RandomGenerator::multiplier));
    const __m512i increment = _mm512_set1_epi32(static_cast<int>(RandomGenerator::increment));
    const __m512i from = _mm512_set1_epi32(static_cast<int>(seed));
    __m512i start = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_loadu_si512(lane_starts.scale.data()), from),
                                     _mm512_loadu_si512(lane_starts.shift.data()));
    for (std::size_t at = 0; at < draws_ahead; at += group) {
        __m512i next = start;
        __m512i packed = drawn_index_16(next);
        next = _mm512_add_epi32(_mm512_mullo_epi32(next, multiplier), increment);
        packed = _mm512_or_si512(packed, _mm512_slli_epi32(drawn_index_16(next), 8));
        next = _mm512_add_epi32(_mm512_mullo_epi32(next, multiplier), increment);
        packed = _mm512_or_si512(packed, _mm512_slli_epi32(drawn_index_16(next), 16));
        next = _mm512_add_epi32(_mm512_mullo_epi32(next, multiplier), increment);
        packed = _mm512_or_si512(packed, _mm512_slli_epi32(drawn_index_16(next), 24));
        _mm512_storeu_si512(&drawn[at], packed);
        start = _mm512_add_epi32(_mm512_mullo_epi32(start, _mm512_set1_epi32(static_cast<int>(by_group.scale))),
                                 _mm512_set1_epi32(static_cast<int>(by_group.shift)));
    }
}
#pragma GCC diagnostic pop
#endif

} // namespace

void draw_ahead(RandomGenerator from, DrawnAhead& drawn, VectorWidth width)
{
#if defined(__x86_64__)
    if (width == VectorWidth::avx512)
        return draw_ahead_avx512(from.seed(), drawn);
    if (width == VectorWidth::avx2)
        return draw_ahead_avx2(from.seed(), drawn);
#endif
    (void)width;
    draw_ahead_in_lanes(from.seed(), drawn);
}

void draw_ahead(RandomGenerator from, DrawnAhead& drawn)
{
    static const VectorWidth width = widest_vectors();
    draw_ahead(from, drawn, width);
}

} // namespace quorvane
