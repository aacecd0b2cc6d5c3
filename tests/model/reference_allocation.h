// SPDX-License-Identifier: MIT
#pragma once

#include "extended_math.h"
#include "game_state.h"
#include "random_generator.h"

// The initial allocation transcribed step by step, walking the countries one by one and
// summing all holdings every cycle: the plain form the game's allocation must agree with.
// Only for data on which it ends.
inline void reference_allocation(quorvane::GameState& s, std::int32_t target, quorvane::RandomGenerator& g)
{
    using namespace quorvane;
    auto& h1 = s.country_estimated[1];
    auto& h2 = s.country_estimated[2];
    auto has_room = [&](int i) {
        return static_cast<long double>(h1[i] + h2[i]) < static_cast<long double>(s.country_capacity[i]);
    };
    auto search = [&] {
        while (!has_room(s.country_mouse))
            s.country_mouse = s.country_mouse == countries ? 1 : s.country_mouse + 1;
    };
    for (;;) {
        s.country_mouse = g.draw_country();
        search();
        int c = s.country_mouse;
        h1[c] += s.invest;
        if (static_cast<long double>(h1[c] + h2[c]) > s.country_capacity[c])
            h1[c] = static_cast<std::int32_t>(round_to_int64(static_cast<long double>(s.country_capacity[c]) - h2[c]));
        s.country_mouse = g.draw_country();
        search();
        c = s.country_mouse;
        h2[c] += s.invest;
        if (static_cast<long double>(h1[c] + h2[c]) > s.country_capacity[c])
            h2[c] = static_cast<std::int32_t>(round_to_int64(static_cast<long double>(s.country_capacity[c]) - h1[c]));
        std::int32_t total = 0;
        for (int i = 1; i <= countries; ++i)
            total += h1[i] + h2[i];
        if (total >= target)
            return;
    }
}
