// SPDX-License-Identifier: MIT
#include "repartitions_display.h"

ExportShown exported_figures(const quorvane::GameState& state, quorvane::breakdown_variant variant)
{
    ExportShown shown;
    shown.variant = variant;
    for (int k = 1; k <= quorvane::sectors; ++k)
        shown.figures[static_cast<std::size_t>(k - 1)] = state.sector_breakdown[k];
    const int country = state.country_mouse;
    if (quorvane::is_country_index(country)) {
        // Before the first new game the names are not filled in yet; the fixed table has them.
        const std::string_view name = state.country_names[country].empty()
                                          ? quorvane::country_table[country]
                                          : std::string_view(state.country_names[country]);
        shown.country_name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    return shown;
}
