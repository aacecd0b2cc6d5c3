// SPDX-License-Identifier: MIT
// What both fuzz targets share: their input's fields and the checks that hold after every operation.
#pragma once

// What both fuzz targets share: reading their input field by field, and the checks that
// hold after every operation of any game.
#include "fuzz_input.h"
#include "game_state.h"
#include "messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace fuzz {

// Cycles an allocation may run under the fuzzers: long allocations are the deterministic
// tests' business, and a fuzz input must stay cheap.
inline std::int64_t cycle_bound(std::uint8_t selector) { return 1 + selector; }

[[noreturn]] inline void broken(const char* what, std::string_view detail = {})
{
    std::fprintf(stderr, "invariant broken: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// The entry of known that message matches, which outlives the exception it came from; empty
// when none does.
inline std::string_view known_message(std::string_view message, std::span<const std::string_view> known)
{
    const auto found = std::find(known.begin(), known.end(), message);
    return found != known.end() ? *found : std::string_view{};
}

// The messages a new game can fail with when its file is read from memory.
inline constexpr std::string_view new_game_failures[] = {
    quorvane::messages::invalid_numeric_input, quorvane::messages::fp_overflow,
    quorvane::messages::fp_invalid_operation, quorvane::messages::capacities_beyond_limits};

// Holdings never negative, no country above its rounded capacity or above 0 where the
// capacity is not positive; rows 3 and 4 untouched. Never negative only because the fuzzers'
// cycle bound stops the allocation within 256 cycles: unbounded, a total that wraps past the
// 32-bit limit goes on and holdings can wrap negative.
inline void check_holdings(const quorvane::GameState& s)
{
    for (int i = 1; i <= quorvane::countries; ++i) {
        const std::int64_t h1 = s.country_estimated[1][i];
        const std::int64_t h2 = s.country_estimated[2][i];
        if (h1 < 0 || h2 < 0)
            broken("negative holding");
        const long double capacity = s.country_capacity[i];
        if (static_cast<long double>(h1 + h2) > std::max(0.0L, capacity + 0.5L))
            broken("holding above capacity");
        if (s.country_estimated[3][i] != 0 || s.country_estimated[4][i] != 0)
            broken("rows 3 and 4 written");
    }
}

} // namespace fuzz
