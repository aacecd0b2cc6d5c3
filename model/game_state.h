// SPDX-License-Identifier: MIT
// The state of a game: the world's parameters, the countries' tables and the selected country.
#pragma once

#include "one_based.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

inline constexpr int countries = 50;
inline constexpr int sectors = 10;
inline constexpr int figures_per_country = 12;
inline constexpr int players = 2;

inline constexpr std::int32_t invest_at_new_game = 100;
inline constexpr std::int32_t world_bits_at_new_game = 38000;
inline constexpr std::int32_t starting_year = 2000;

enum class production_mode { manual_only, manual_and_automaton, automaton_only };
enum class breakdown_variant { weighted_breakdown, ratio_breakdown };

struct SectorWeight {
    std::int32_t col1_share = 0;
    std::int32_t col2_share = 0;
    friend constexpr bool operator==(const SectorWeight&, const SectorWeight&) = default;
};

// country_mouse is 0 until the first menu choice or new game; the tables hold only 1..50.
constexpr bool is_country_index(std::int32_t index) { return index >= 1 && index <= countries; }

// The 50 country names in index order; the continent menus list them in the same order.
extern const OneBased<std::string_view, countries> country_table;
// Percentages of each sector's capacity driven by figure 1 and by figure 2 / 50.
extern const OneBased<SectorWeight, sectors> sector_weight_table;

// The whole state of one game; everything starts at zero, false or empty.
struct GameState {
    // The selection, the flags, the holdings, the step of the allocation and the figures read
    // from "countries.txt".
    std::int32_t country_mouse = 0;
    bool action1 = false;
    bool action2 = false;
    bool action3 = false;
    bool action4 = false;
    OneBased<OneBased<std::int32_t, countries>, 4> country_estimated{};
    std::int32_t invest = 0;
    OneBased<OneBased<double, figures_per_country>, countries> countries_datas{};

    // The fixed tables as a new game fills them, the capacities worked out from the figures,
    // the world parameters and totals of the yearly turn, the year and the last export's figures.
    OneBased<std::string, countries> country_names{};
    OneBased<SectorWeight, sectors> sector_weights{};
    std::int32_t world_bits = 0;
    OneBased<double, countries> country_capacity{};
    double capacity_total = 0;
    double productivity_1 = 0;
    double active_pct_1 = 0;
    double productivity_2 = 0;
    double active_pct_2 = 0;
    double world_output_1 = 0;
    double world_output_2 = 0;
    std::int32_t year = 0;
    OneBased<double, sectors> sector_breakdown{};
};

} // namespace quorvane
