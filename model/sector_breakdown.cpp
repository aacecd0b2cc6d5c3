// SPDX-License-Identifier: MIT
// The two sector breakdown exports: their figures and the text they hand to "transmis.txt".
#include "extended_math.h"
#include "game.h"
#include "game_error.h"
#include "messages.h"

#include <string>

namespace quorvane {

namespace {

// The divisor of each sector's own figure in the ratio breakdown.
constexpr OneBased<int, sectors> ratio_divisors = [] {
    OneBased<int, sectors> table;
    constexpr int divisors[sectors] = {6, 6, 2, 1, 6, 6, 6, 2, 1, 6};
    for (int j = 1; j <= sectors; ++j)
        table[j] = divisors[j - 1];
    return table;
}();

// Stored one sector at a time, so an overflow leaves the earlier sectors new and the rest old.
void compute_weighted(GameState& state, int country)
{
    const auto& d = state.countries_datas[country];
    for (int j = 1; j <= sectors; ++j) {
        const Extended col1 = state.sector_weights[j].col1_share;
        const Extended col2 = state.sector_weights[j].col2_share;
        const Extended from_figure_1 = col1 * d[1] * d[j + 2] * 0.0001_ext;
        const Extended from_figure_2 = (d[2] / 50.0_ext * col2) * d[j + 2] * 0.0001_ext;
        state.sector_breakdown[j] = store_double(from_figure_1 + from_figure_2);
    }
}

void compute_ratio(GameState& state, int country)
{
    const auto& d = state.countries_datas[country];
    for (int j = 1; j <= sectors; ++j)
        state.sector_breakdown[j] = store_double(d[j + 2] / static_cast<Extended>(ratio_divisors[j]));
}

// All ten lines are formed before the file is touched, so a figure that cannot be rounded
// leaves any earlier file as it was.
std::string breakdown_text(const OneBased<double, sectors>& figures)
{
    std::string text;
    for (const double figure : figures)
        text += integer_text(round_to_int64(figure)) + "\r\n";
    return text;
}

} // namespace

void Game::export_sector_breakdown(breakdown_variant variant, ModalWindow& repartitions)
{
    const std::int32_t c = state.country_mouse;
    if (!is_country_index(c))
        throw GameError(std::string(messages::export_needs_country));

    if (variant == breakdown_variant::weighted_breakdown)
        compute_weighted(state, c);
    else
        compute_ratio(state, c);

    const std::string text = breakdown_text(state.sector_breakdown);
    files_->write_breakdown(text);
    repartitions.show_modal({c, state.country_names[c], state.sector_breakdown, variant});
}

} // namespace quorvane
