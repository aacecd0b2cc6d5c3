// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace quorvane {

// A fixed array indexed 1..N, as the game's tables are numbered.
template <class T, int N>
class OneBased {
public:
    static constexpr int first = 1;
    static constexpr int last = N;

    constexpr T& operator[](int i)
    {
        assert(i >= 1 && i <= N);
        return items_[static_cast<std::size_t>(i - 1)];
    }
    constexpr const T& operator[](int i) const
    {
        assert(i >= 1 && i <= N);
        return items_[static_cast<std::size_t>(i - 1)];
    }

    constexpr auto begin() { return items_.begin(); }
    constexpr auto end() { return items_.end(); }
    constexpr auto begin() const { return items_.begin(); }
    constexpr auto end() const { return items_.end(); }
    constexpr void fill(const T& value) { items_.fill(value); }

    friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

private:
    std::array<T, N> items_{};
};

} // namespace quorvane
