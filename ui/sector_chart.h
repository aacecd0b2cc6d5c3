// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

// The ten figures of a breakdown export drawn as a text bar chart for the Repartitions window.
// A positive figure's bar is made of full blocks, a negative one's of shaded blocks and its
// figure carries a "-"; a zero figure has no bar.
namespace sector_chart {

using Figures = std::array<std::int64_t, 10>;

inline constexpr QChar positive_bar_glyph{u'\u2588'}; // full block
inline constexpr QChar negative_bar_glyph{u'\u2592'}; // medium shade

// Shown instead of a chart until an export has run.
QString nothing_to_show_line();
// Shown instead of a chart when a figure cannot be rounded to an integer.
QString unreadable_figures_line();
// The chart's first line; an empty name gives the heading without a name.
QString heading_line(const QString& country_name);

// The bar length of a figure, in glyphs, for a chart whose largest |figure| is drawn
// bar_width glyphs long: the nearest whole length (halves away from zero), but at least one
// glyph for a figure that is not zero.
int bar_length(std::int64_t figure, const Figures& figures, int bar_width);

// The heading and then one line per sector: its number, its figure and its bar.
QStringList chart_lines(const QString& country_name, const Figures& figures, int bar_width);

// The longest bar width (at most max_bar_width) at which every sector line measures at most
// available_width by line_width; 0 when even bare lines do not fit.
int fitting_bar_width(const Figures& figures, const std::function<double(const QString&)>& line_width,
                      double available_width, int max_bar_width);

} // namespace sector_chart
