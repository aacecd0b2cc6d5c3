// SPDX-License-Identifier: MIT
#include "extended_math.h"
#include "game.h"
#include "initial_allocation.h"

namespace quorvane {

namespace {

// The capacity of one country: the ten sector contributions added in order, each expression
// evaluated left to right in extended precision and the running value stored after each sector.
void compute_capacity(GameState& s, int i)
{
    const auto& d = s.countries_datas[i];
    double& capacity = s.country_capacity[i];
    capacity = 0;
    for (int j = 1; j <= sectors; ++j) {
        const Extended sector_figure = d[j + 2];
        Extended first = static_cast<Extended>(s.sector_weights[j].col1_share) * d[1];
        first = first * sector_figure;
        first = first * 0.001_ext;
        first = first + capacity;
        Extended second = static_cast<Extended>(d[2]) / 50.0_ext;
        second = second * s.sector_weights[j].col2_share;
        second = second * sector_figure;
        second = second * 0.001_ext;
        capacity = store_double(first + second);
    }
}

} // namespace

AllocationEnd Game::start_new_game(const AllocationOptions& options)
{
    GameState& s = state;
    for (auto& row : s.country_estimated)
        row.fill(0);
    s.invest = invest_at_new_game;
    s.world_output_1 = 0;
    s.world_output_2 = 0;
    s.year = starting_year;
    s.productivity_1 = 1.0;
    s.active_pct_1 = 100.0;
    s.productivity_2 = 1.0;
    s.active_pct_2 = 100.0;
    memo6().clear();
    memo6().append_line(integer_text(s.year));
    s.action1 = true;
    s.action2 = false;
    s.country_mouse = 1;
    for (int i = 1; i <= countries; ++i)
        s.country_names[i] = country_table[i];
    s.sector_weights = sector_weight_table;

    files_->load_country_data(s);

    s.world_bits = world_bits_at_new_game;
    s.capacity_total = 0;
    for (int i = 1; i <= countries; ++i) {
        compute_capacity(s, i);
        s.capacity_total = store_double(static_cast<Extended>(s.capacity_total) + s.country_capacity[i]);
    }
    s.country_estimated[1].fill(0);
    s.country_estimated[2].fill(0);

    RandomGenerator generator(seed_source_());
    const std::int32_t target = allocation_target(s);
    return run_initial_allocation(s, target, generator, options);
}

} // namespace quorvane
