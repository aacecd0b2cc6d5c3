// SPDX-License-Identifier: MIT
// What the Repartitions window draws of an export.
#include "repartitions_display.h"

ExportShown exported_figures(const quorvane::BreakdownExport& exported)
{
    ExportShown shown;
    shown.variant = exported.variant;
    for (int k = 1; k <= quorvane::sectors; ++k)
        shown.figures[static_cast<std::size_t>(k - 1)] = exported.figures[k];
    if (quorvane::is_country_index(exported.country)) {
        // Before the first new game the names are not filled in yet; the fixed table has them.
        const std::string_view name = exported.country_name.empty() ? quorvane::country_table[exported.country]
                                                                    : std::string_view(exported.country_name);
        shown.country_name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    return shown;
}
