// SPDX-License-Identifier: MIT
// Drawing the ten figures of an export as a text bar chart.
#include "sector_chart.h"

#include "extended_math.h"
#include "wide_integers.h"

#include <algorithm>

namespace sector_chart {

namespace {

constexpr QChar tab{u'\t'};

// Both the drawn lines and the measurements in chart_columns take their text from here and from
// figure_text, so the tab stops match what is drawn.
QString number_text(std::size_t sector) { return QString::number(sector) + QStringLiteral(" :"); }

QString figure_text(std::int64_t figure) { return QString::fromStdString(quorvane::integer_text(figure)); }

QChar bar_glyph(std::int64_t figure) { return figure < 0 ? negative_bar_glyph : positive_bar_glyph; }

// |figure| without overflow for the most negative figure.
quorvane::uint128 magnitude(std::int64_t figure)
{
    // Widened before the sign changes: the positive counterpart of -2^63 does not fit in 64 bits.
    const auto value = static_cast<quorvane::int128>(figure);
    return static_cast<quorvane::uint128>(value < 0 ? -value : value);
}

// Zero when all the figures are zero, so it cannot serve as a divisor unchecked.
quorvane::uint128 largest_magnitude(const Figures& figures)
{
    quorvane::uint128 largest = 0;
    for (const std::int64_t figure : figures)
        largest = std::max(largest, magnitude(figure));
    return largest;
}

} // namespace

QString nothing_to_show_line() { return QStringLiteral("Aucune répartition à afficher : lancez d'abord un export."); }

QString unreadable_figures_line()
{
    return QStringLiteral("Répartition illisible : un chiffre ne tient pas dans un entier.");
}

QString heading_line(const QString& country_name, quorvane::breakdown_variant variant)
{
    const QString heading = variant == quorvane::breakdown_variant::weighted_breakdown
                                ? QStringLiteral("Répartition par secteur, pondérée")
                                : QStringLiteral("Répartition par secteur, en ratios");
    return country_name.isEmpty() ? heading : heading + QStringLiteral(" : ") + country_name;
}

int bar_length(std::int64_t figure, const Figures& figures, int bar_width)
{
    // The figure must be one of `figures`: a non-zero size then guarantees a non-zero largest, and
    // the early return for zero keeps the division below defined.
    const quorvane::uint128 largest = largest_magnitude(figures);
    const quorvane::uint128 size = magnitude(figure);
    if (size == 0 || bar_width <= 0)
        return 0;
    // size <= largest, so the length never exceeds bar_width, and 128 bits hold the product.
    const quorvane::uint128 width = static_cast<unsigned>(bar_width);
    // Adding half the divisor before the truncating division rounds to nearest. With size 25,
    // largest 32 and width 20, the exact length is 15.625: (1000 + 32) / 64 gives 16.
    const auto nearest = static_cast<int>((2 * size * width + largest) / (2 * largest));
    // A figure of 1 beside a largest of 1000 rounds to 0 at width 20, yet still gets one glyph.
    return std::max(nearest, 1);
}

QStringList chart_lines(const QString& country_name, quorvane::breakdown_variant variant, const Figures& figures,
                        int bar_width)
{
    QStringList lines{heading_line(country_name, variant)};
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const std::int64_t figure = figures[k];
        // A line whose bar has no length stops after the figure, with no trailing tab.
        QString line = tab + number_text(k + 1) + tab + figure_text(figure);
        if (const int length = bar_length(figure, figures, bar_width); length > 0)
            line += tab + QString(length, bar_glyph(figure));
        lines << line;
    }
    return lines;
}

QString spoken_chart(const QString& country_name, quorvane::breakdown_variant variant, const Figures& figures)
{
    QStringList sectors;
    for (std::size_t k = 0; k < figures.size(); ++k)
        sectors << QStringLiteral("Secteur %1 : %2").arg(k + 1).arg(figure_text(figures[k]));
    return heading_line(country_name, variant) + QStringLiteral(". ") + sectors.join(QStringLiteral(" ; ")) +
           QLatin1Char('.');
}

ChartColumns chart_columns(const Figures& figures, const std::function<double(const QString&)>& width,
                           double available_width, int max_bar_width)
{
    ChartColumns columns;
    double widest_figure = 0;
    for (std::size_t k = 0; k < figures.size(); ++k) {
        columns.number_end = std::max(columns.number_end, width(number_text(k + 1)));
        widest_figure = std::max(widest_figure, width(figure_text(figures[k])));
    }
    // Columns stand one blank apart, as typed text would.
    const double gap = width(QStringLiteral(" "));
    // Figures are right-aligned on this stop, so the widest one starts exactly one gap after the
    // numbers.
    columns.figure_end = columns.number_end + gap + widest_figure;
    columns.bar_start = columns.figure_end + gap;

    // Can be negative in a narrow panel; no bar then fits, and the search ends at 0.
    const double room = available_width - columns.bar_start;
    // Each bar is measured, not just the longest, since the two glyphs may differ in width.
    const auto fits = [&](int glyphs) {
        return std::all_of(figures.begin(), figures.end(), [&](std::int64_t figure) {
            const int length = bar_length(figure, figures, glyphs);
            return length == 0 || width(QString(length, bar_glyph(figure))) <= room;
        });
    };
    // Bars only grow with the width, so the widest that fits is found by bisection.
    int low = 0;
    int high = std::max(max_bar_width, 0);
    while (low < high) {
        // Rounds up so that the range always shrinks: with low 4 and high 5, middle is 5, whereas
        // rounding down would give 4 and `low = middle` would loop forever.
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    // At 0, bar_length returns 0 for every figure and chart_lines draws numbers and figures alone.
    // If all figures are zero, every width fits and this is the maximum asked for.
    columns.bar_width = low;
    return columns;
}

} // namespace sector_chart
