// SPDX-License-Identifier: MIT
// "Commencement": reads the country file, works out the capacities and places the holdings.
#include "extended_math.h"
#include "game.h"
#include "allocation/initial_allocation.h"

#include <cmath>

namespace quorvane {

namespace {

// The capacity of one country: the ten sector contributions added in order, each expression
// evaluated left to right in extended precision and the running value stored after each sector.
// Raises the fault of the first store that is not a finite double.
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

// The capacities and their total one country after the other, raising the first fault with
// the capacities before it replaced.
void compute_capacities_in_order(GameState& s)
{
    s.capacity_total = 0;
    for (int i = 1; i <= countries; ++i) {
        compute_capacity(s, i);
        s.capacity_total = store_double(static_cast<Extended>(s.capacity_total) + s.country_capacity[i]);
    }
}

// The same results as compute_capacity, but sector by sector for all countries at once: each
// country's running value is a chain of dependent operations of its own, and fifty chains side
// by side keep the processor busy where one alone would wait on every result. Nothing is
// checked or stored on the way; true with the state updated when every stored value is finite,
// false with the state untouched otherwise.
//
// A term whose weight is zero is left out: with finite figures it is a zero, and adding a zero
// of either sign leaves a value as it is unless that value is -0, which no running value or
// first sum here ever is (they start from +0, and a sum is -0 only when both its terms are). A
// figure that is not finite makes some stored value not finite, so such data go to the rules.
bool compute_capacities_side_by_side(GameState& s)
{
    bool figures_finite = true;
    for (int i = 1; i <= countries; ++i) {
        for (const double figure : s.countries_datas[i])
            figures_finite &= std::isfinite(figure);
    }
    if (!figures_finite)
        return false;
    OneBased<double, countries> capacity{};
    for (int j = 1; j <= sectors; ++j) {
        const double weight_1 = s.sector_weights[j].col1_share;
        const double weight_2 = s.sector_weights[j].col2_share;
        for (int i = 1; i <= countries; ++i) {
            const auto& d = s.countries_datas[i];
            const Extended sector_figure = d[j + 2];
            Extended first = capacity[i];
            if (weight_1 != 0) {
                first = static_cast<Extended>(weight_1) * d[1];
                first = first * sector_figure;
                first = first * 0.001_ext;
                first = first + capacity[i];
            }
            if (weight_2 != 0) {
                // Divided again in every sector: on x87 a division costs less than loading a
                // quotient kept in memory at extended precision.
                Extended second = static_cast<Extended>(d[2]) / 50.0_ext;
                second = second * weight_2;
                second = second * sector_figure;
                second = second * 0.001_ext;
                first = first + second;
            }
            capacity[i] = static_cast<double>(first);
        }
    }
    // A NaN or an infinity stays one in every later sector and in the total, so these finals
    // show whether any store on the way faulted.
    double total = 0;
    bool finite = true;
    for (int i = 1; i <= countries; ++i) {
        total = static_cast<double>(static_cast<Extended>(total) + capacity[i]);
        finite = finite && std::isfinite(capacity[i]);
    }
    if (!finite || !std::isfinite(total))
        return false;
    s.country_capacity = capacity;
    s.capacity_total = total;
    return true;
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
    // Data that fault are worked out again one country after the other, so that the fault is
    // raised where it happens and the capacities before it are the only ones replaced.
    if (!compute_capacities_side_by_side(s))
        compute_capacities_in_order(s);
    s.country_estimated[1].fill(0);
    s.country_estimated[2].fill(0);

    RandomGenerator generator(seed_source_());
    const std::int32_t target = allocation_target(s);
    return run_initial_allocation(s, target, generator, options);
}

} // namespace quorvane
