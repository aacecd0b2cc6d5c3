// SPDX-License-Identifier: MIT
#include "sector_chart.h"

#include <QTest>

#include <limits>

using sector_chart::Figures;

Q_DECLARE_METATYPE(Figures)

namespace {

constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

const QChar figure_space{u'\u2007'};

// The text before a sector line's bar: number, colon and figure.
QString without_bar(const QString& line)
{
    const qsizetype bar = line.indexOf(QLatin1Char(' '), line.indexOf(QLatin1Char(':')) + 2);
    return bar < 0 ? line : line.left(bar);
}

qsizetype bar_glyphs(const QString& line)
{
    return line.count(sector_chart::positive_bar_glyph) + line.count(sector_chart::negative_bar_glyph);
}

} // namespace

class SectorChartTest : public QObject {
    Q_OBJECT
private slots:
    void barLengthIsProportionalToTheLargestMagnitude_data();
    void barLengthIsProportionalToTheLargestMagnitude();
    void sectorLinesShowNumberFigureAndBar_data();
    void sectorLinesShowNumberFigureAndBar();
    void headingNamesTheCountryWhenThereIsOne();
    void fittingBarWidthIsTheWidestThatFits_data();
    void fittingBarWidthIsTheWidestThatFits();
};

void SectorChartTest::barLengthIsProportionalToTheLargestMagnitude_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<int>("sector"); // 1-based
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("expected");

    const Figures quarters{100, 50, 25, 0, -100, -50, 75, 1, 10, 99};
    QTest::newRow("largest gets the full width") << quarters << 1 << 20 << 20;
    QTest::newRow("negative largest too") << quarters << 5 << 20 << 20;
    QTest::newRow("half") << quarters << 2 << 20 << 10;
    QTest::newRow("negative half") << quarters << 6 << 20 << 10;
    QTest::newRow("quarter") << quarters << 3 << 20 << 5;
    QTest::newRow("three quarters") << quarters << 7 << 20 << 15;
    QTest::newRow("zero has no bar") << quarters << 4 << 20 << 0;
    QTest::newRow("tiny figure still shows one glyph") << quarters << 8 << 20 << 1;
    QTest::newRow("2.0 exactly") << quarters << 9 << 20 << 2;
    QTest::newRow("19.8 rounds up") << quarters << 10 << 20 << 20;
    QTest::newRow("no room, no bar") << quarters << 1 << 0 << 0;

    const Figures eighths{8, 1, 3, 5, -3, 0, 0, 0, 0, 0};
    QTest::newRow("1.25 rounds down") << eighths << 2 << 10 << 1;
    QTest::newRow("3.75 rounds up") << eighths << 3 << 10 << 4;
    QTest::newRow("half rounds away from zero") << eighths << 3 << 4 << 2;   // 1.5
    QTest::newRow("2.5 rounds away from zero") << eighths << 4 << 4 << 3;    // 2.5
    QTest::newRow("negative half likewise") << eighths << 5 << 4 << 2;      // -1.5

    const Figures extremes{int64_min, int64_max, std::int64_t{1} << 62, -1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("most negative figure is the largest") << extremes << 1 << 40 << 40;
    QTest::newRow("largest positive just below it") << extremes << 2 << 40 << 40;
    QTest::newRow("half of the most negative") << extremes << 3 << 40 << 20;
    QTest::newRow("minus one against the extremes") << extremes << 4 << 1000 << 1;

    const Figures zeros{};
    QTest::newRow("all zero") << zeros << 1 << 30 << 0;
}

void SectorChartTest::barLengthIsProportionalToTheLargestMagnitude()
{
    QFETCH(Figures, figures);
    QFETCH(int, sector);
    QFETCH(int, barWidth);
    QFETCH(int, expected);
    QCOMPARE(sector_chart::bar_length(figures[static_cast<std::size_t>(sector - 1)], figures, barWidth), expected);
}

void SectorChartTest::sectorLinesShowNumberFigureAndBar_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<int>("barWidth");

    QTest::newRow("mixed signs") << Figures{10, 10, 8, 1, 10, -10, 8, 5, 0, -8} << 30;
    QTest::newRow("wide figures") << Figures{-123456789, 2, 0, 0, 40000, 7, 0, 0, 0, 1} << 25;
    QTest::newRow("all zero") << Figures{} << 30;
    QTest::newRow("no room for bars") << Figures{5, -5, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
}

void SectorChartTest::sectorLinesShowNumberFigureAndBar()
{
    QFETCH(Figures, figures);
    QFETCH(int, barWidth);

    const QStringList lines = sector_chart::chart_lines(QStringLiteral("Bresil"), figures, barWidth);
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.first(), sector_chart::heading_line(QStringLiteral("Bresil")));

    const qsizetype prefix_length = without_bar(lines[1]).size();
    for (int k = 1; k <= 10; ++k) {
        const QString& line = lines[k];
        const std::int64_t figure = figures[static_cast<std::size_t>(k - 1)];
        QString prefix = without_bar(line);
        // Padding keeps every bar starting in the same column.
        QCOMPARE(prefix.size(), prefix_length);
        prefix.remove(figure_space);
        QCOMPARE(prefix, QString::number(k) + QStringLiteral(" : ") + QString::number(figure));

        const int length = sector_chart::bar_length(figure, figures, barWidth);
        const QChar glyph = figure < 0 ? sector_chart::negative_bar_glyph : sector_chart::positive_bar_glyph;
        QCOMPARE(bar_glyphs(line), length);
        QCOMPARE(line.count(glyph), length);
        // One blank between figure and bar, nothing after the bar.
        QCOMPARE(line, length == 0 ? without_bar(line) : without_bar(line) + QLatin1Char(' ') + QString(length, glyph));
    }
}

void SectorChartTest::headingNamesTheCountryWhenThereIsOne()
{
    const QString named = sector_chart::heading_line(QStringLiteral("Nouvelle Zelande"));
    const QString unnamed = sector_chart::heading_line(QString());
    QVERIFY(named.endsWith(QStringLiteral(" : Nouvelle Zelande")));
    QCOMPARE(named, unnamed + QStringLiteral(" : Nouvelle Zelande"));
    QVERIFY(!unnamed.isEmpty());
    QVERIFY(!unnamed.contains(QLatin1Char(':')));
    QVERIFY(!sector_chart::nothing_to_show_line().isEmpty());
    QVERIFY(sector_chart::nothing_to_show_line() != sector_chart::unreadable_figures_line());
}

void SectorChartTest::fittingBarWidthIsTheWidestThatFits_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<double>("available");
    QTest::addColumn<int>("maxBarWidth");

    const Figures mixed{100, -40, 0, 3, 77, -100, 5, 0, 12, 60};
    // One unit per character, two for a bar glyph: a proportional font in miniature.
    QTest::newRow("room for several glyphs") << mixed << 60.0 << 1000;
    QTest::newRow("room for one glyph") << mixed << 13.0 << 1000;
    QTest::newRow("bare lines just fit") << mixed << 10.0 << 1000;
    QTest::newRow("even bare lines are too wide") << mixed << 5.0 << 1000;
    QTest::newRow("capped") << mixed << 500.0 << 17;
    QTest::newRow("all zero") << Figures{} << 60.0 << 1000;
}

void SectorChartTest::fittingBarWidthIsTheWidestThatFits()
{
    QFETCH(Figures, figures);
    QFETCH(double, available);
    QFETCH(int, maxBarWidth);

    const auto width = [](const QString& line) { return static_cast<double>(line.size() + bar_glyphs(line)); };
    const auto widest_line = [&](int bar_width) {
        double widest = 0;
        const QStringList lines = sector_chart::chart_lines(QString(), figures, bar_width).mid(1);
        for (const QString& line : lines)
            widest = std::max(widest, width(line));
        return widest;
    };

    const int fitted = sector_chart::fitting_bar_width(figures, width, available, maxBarWidth);
    if (widest_line(0) > available) {
        QCOMPARE(fitted, 0);
        return;
    }
    QVERIFY(fitted >= 0 && fitted <= maxBarWidth);
    QVERIFY(widest_line(fitted) <= available);
    if (figures == Figures{}) {
        // Without bars nothing grows, so the cap is reached.
        QCOMPARE(fitted, maxBarWidth);
    } else if (fitted < maxBarWidth) {
        QVERIFY(widest_line(fitted + 1) > available);
    }
}

QTEST_APPLESS_MAIN(SectorChartTest)
#include "sector_chart_test.moc"
