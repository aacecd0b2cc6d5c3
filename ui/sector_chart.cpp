// SPDX-License-Identifier: MIT
#include "sector_chart.h"

#include "extended_math.h"

#include <algorithm>

namespace sector_chart {

namespace {

// Pads with figure spaces, which are as wide as a digit in the window's fonts, so that the
// numbers and the bars line up in a proportional font.
constexpr QChar figure_space{u'\u2007'};

QString figure_text(std::int64_t figure)
{
    return QString::fromStdString(quorvane::integer_text(figure));
}

QString padded_left(const QString& text, qsizetype width)
{
    return QString(std::max<qsizetype>(0, width - text.size()), figure_space) + text;
}

// |figure| without overflow for the most negative figure.
unsigned __int128 magnitude(std::int64_t figure)
{
    const auto value = static_cast<__int128>(figure);
    return static_cast<unsigned __int128>(value < 0 ? -value : value);
}

unsigned __int128 largest_magnitude(const Figures& figures)
{
    unsigned __int128 largest = 0;
    for (const std::int64_t figure : figures)
        largest = std::max(largest, magnitude(figure));
    return largest;
}

// The sector lines without the heading.
QStringList sector_lines(const Figures& figures, int bar_width)
{
    qsizetype figure_width = 0;
    for (const std::int64_t figure : figures)
        figure_width = std::max(figure_width, figure_text(figure).size());
    const qsizetype sector_width = QString::number(figures.size()).size();

    QStringList lines;
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const std::int64_t figure = figures[k];
        QString line = padded_left(QString::number(k + 1), sector_width) + QStringLiteral(" : ")
                       + padded_left(figure_text(figure), figure_width);
        const int length = bar_length(figure, figures, bar_width);
        if (length > 0)
            line += QLatin1Char(' ') + QString(length, figure < 0 ? negative_bar_glyph : positive_bar_glyph);
        lines << line;
    }
    return lines;
}

} // namespace

QString nothing_to_show_line()
{
    return QStringLiteral("Aucune répartition à afficher : lancez d'abord un export.");
}

QString unreadable_figures_line()
{
    return QStringLiteral("Répartition illisible : un chiffre ne tient pas dans un entier.");
}

QString heading_line(const QString& country_name)
{
    const QString heading = QStringLiteral("Répartition par secteur");
    return country_name.isEmpty() ? heading : heading + QStringLiteral(" : ") + country_name;
}

int bar_length(std::int64_t figure, const Figures& figures, int bar_width)
{
    const unsigned __int128 largest = largest_magnitude(figures);
    const unsigned __int128 size = magnitude(figure);
    if (size == 0 || bar_width <= 0)
        return 0;
    // size <= largest, so the length never exceeds bar_width, and 128 bits hold the product.
    const unsigned __int128 width = static_cast<unsigned>(bar_width);
    const auto nearest = static_cast<int>((2 * size * width + largest) / (2 * largest));
    return std::max(nearest, 1);
}

QStringList chart_lines(const QString& country_name, const Figures& figures, int bar_width)
{
    return QStringList{heading_line(country_name)} + sector_lines(figures, bar_width);
}

int fitting_bar_width(const Figures& figures, const std::function<double(const QString&)>& line_width,
                      double available_width, int max_bar_width)
{
    const auto fits = [&](int bar_width) {
        const QStringList lines = sector_lines(figures, bar_width);
        return std::all_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line_width(line) <= available_width; });
    };
    // Lines only grow with the bar width, so the widest fitting one is found by bisection.
    int low = 0;
    int high = std::max(max_bar_width, 0);
    if (!fits(low))
        return 0;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace sector_chart
