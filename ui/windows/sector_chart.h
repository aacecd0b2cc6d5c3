// SPDX-License-Identifier: MIT
// The ten figures of an export as a text bar chart.
#pragma once

#include "game_state.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

// The ten figures of a breakdown export drawn as a text bar chart for the Repartitions window.
// A positive figure's bar is made of three-quarter blocks, a negative one's of shaded blocks
// and its figure carries a "-"; a zero figure has no bar.
namespace sector_chart {

using Figures = std::array<std::int64_t, 10>;

inline constexpr QChar positive_bar_glyph{u'\u2586'}; // lower three quarters block
inline constexpr QChar negative_bar_glyph{u'\u2592'}; // medium shade

// Shown instead of a chart until an export has run.
QString nothing_to_show_line();
// Shown instead of a chart when a figure cannot be rounded to an integer.
QString unreadable_figures_line();
// The chart's first line: the variant of the export and the country; an empty name gives the
// heading without a name.
QString heading_line(const QString& country_name, quorvane::breakdown_variant variant);

// The bar length of a figure, in glyphs, for a chart whose largest |figure| is drawn
// bar_width glyphs long: the nearest whole length (halves away from zero), but at least one
// glyph for a figure that is not zero.
int bar_length(std::int64_t figure, const Figures& figures, int bar_width);

// The heading and then one line per sector: a tab, its number and " :", a tab, its figure
// and, for a figure that is not zero, a tab and its bar.
QStringList chart_lines(const QString& country_name, quorvane::breakdown_variant variant, const Figures& figures,
                        int bar_width);

// The chart as a screen reader should say it, words and figures with no bar: the heading, then
// "Secteur 1 : 32", "Secteur 2 : 25" … separated by " ; ", ending with a full stop.
QString spoken_chart(const QString& country_name, quorvane::breakdown_variant variant, const Figures& figures);

// Where the columns of the sector lines stand, in the measure's unit, so that the numbers
// and figures end on a common edge and every bar starts at the same place.
struct ChartColumns {
    double number_end = 0; // right tab stop for "k :"
    double figure_end = 0; // right tab stop for the figure
    double bar_start = 0;  // left tab stop for the bar
    int bar_width = 0;     // glyphs of the longest bar
};

// The columns for these figures, and the longest bar width (at most max_bar_width) whose
// bars end within available_width by `width`, the rendered width of a text.
ChartColumns chart_columns(const Figures& figures, const std::function<double(const QString&)>& width,
                           double available_width, int max_bar_width);

} // namespace sector_chart
