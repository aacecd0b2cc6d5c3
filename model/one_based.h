// SPDX-License-Identifier: MIT
// Arrays indexed from 1, as the game's tables are, with their index checks.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace quorvane {

// Where an index check fails in a build that keeps the checks: the index and the bound go to
// standard error before the abort, so that a fuzzer's crash report names them.
[[noreturn]] inline void index_out_of_range(int i, int n)
{
    std::fprintf(stderr, "index %d outside 1..%d\n", i, n);
    std::abort();
}

// A fixed array indexed 1..N, as the game's tables are numbered.
template <class T, int N>
class OneBased {
public:
    static constexpr int first = 1;
    static constexpr int last = N;

    [[gnu::always_inline]] constexpr T& operator[](int i)
    {
        check(i);
        return items_[static_cast<std::size_t>(i - 1)];
    }
    [[gnu::always_inline]] constexpr const T& operator[](int i) const
    {
        check(i);
        return items_[static_cast<std::size_t>(i - 1)];
    }

    constexpr auto begin() { return items_.begin(); }
    constexpr auto end() { return items_.end(); }
    constexpr auto begin() const { return items_.begin(); }
    constexpr auto end() const { return items_.end(); }
    constexpr void fill(const T& value) { items_.fill(value); }

    friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

private:
    // Inlined into every access, so that a loop over 1..N loses the check to the optimiser and
    // only an index worked out from data pays for it. The fuzz build keeps it whatever NDEBUG
    // says: an index one past a row lands in the next row, where AddressSanitizer sees nothing.
    [[gnu::always_inline]] static constexpr void check([[maybe_unused]] int i)
    {
#ifdef QUORVANE_INDEX_CHECKS
        if (static_cast<unsigned>(i) - 1u >= static_cast<unsigned>(N))
            index_out_of_range(i, N);
#else
        assert(i >= 1 && i <= N);
#endif
    }

    std::array<T, static_cast<std::size_t>(N)> items_{};
};

} // namespace quorvane
