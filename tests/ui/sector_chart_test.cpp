// SPDX-License-Identifier: MIT
// Tests of the sector chart's lines and bars.
#include "sector_chart.h"

#include <QTest>

#include <limits>

using sector_chart::Figures;

// Table cells travel through Qt's metatype system, by which addColumn stores a Figures value and
// QFETCH reads it back. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Figures)

namespace {

// The magnitude of this value is 2^63, one more than int64_max, so it cannot be negated within 64
// signed bits. The "extremes" rows depend on that.
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

// A proportional font in miniature: one unit per character, two for a positive bar glyph and
// three for a negative one.
double miniature_width(const QString& text)
{
    // size() already counts each glyph once, so one more makes a positive glyph 2 units and two
    // more make a negative one 3. "10 :" measures 4, and a bar of 16 negative glyphs 16 + 32 = 48.
    return static_cast<double>(text.size() + text.count(sector_chart::positive_bar_glyph) +
                               2 * text.count(sector_chart::negative_bar_glyph));
}

} // namespace

// QTest runs each private slot, once per row where a slot of the same name ending in _data fills a
// table. The test of the sector lines takes its expected bars and heading from bar_length and
// heading_line, so the exact lengths and wording are pinned only by the tests of those two
// functions.
class SectorChartTest : public QObject {
    Q_OBJECT
private slots:
    void barLengthIsProportionalToTheLargestMagnitude_data();
    void barLengthIsProportionalToTheLargestMagnitude();
    void sectorLinesShowNumberFigureAndBar_data();
    void sectorLinesShowNumberFigureAndBar();
    void headingNamesTheVariantAndTheCountryWhenThereIsOne();
    void columnsLineUpAndBarsFitTheWidth_data();
    void columnsLineUpAndBarsFitTheWidth();
};

void SectorChartTest::barLengthIsProportionalToTheLargestMagnitude_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<int>("sector"); // 1-based
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("expected");

    // The largest magnitude, 100, occurs with both signs. At width 20 one glyph therefore stands
    // for 5 units, whichever sign the figure has.
    const Figures quarters{100, 50, 25, 0, -100, -50, 75, 1, 10, 99};
    QTest::newRow("largest gets the full width") << quarters << 1 << 20 << 20;
    QTest::newRow("negative largest too") << quarters << 5 << 20 << 20;
    QTest::newRow("half") << quarters << 2 << 20 << 10;
    QTest::newRow("negative half") << quarters << 6 << 20 << 10;
    QTest::newRow("quarter") << quarters << 3 << 20 << 5;
    QTest::newRow("three quarters") << quarters << 7 << 20 << 15;
    QTest::newRow("zero has no bar") << quarters << 4 << 20 << 0;
    // 1 x 20 / 100 = 0.2 would round to nothing. A figure other than zero keeps one glyph, so that
    // it can be told from the zero in sector 4.
    QTest::newRow("tiny figure still shows one glyph") << quarters << 8 << 20 << 1;
    QTest::newRow("2.0 exactly") << quarters << 9 << 20 << 2;
    QTest::newRow("19.8 rounds up") << quarters << 10 << 20 << 20;
    // The minimum of one glyph gives way when the width itself is 0.
    QTest::newRow("no room, no bar") << quarters << 1 << 0 << 0;

    // With 8 as the largest magnitude, the widths 10 and 4 give quotients that fall below, above
    // and exactly on a half.
    const Figures eighths{8, 1, 3, 5, -3, 0, 0, 0, 0, 0};
    QTest::newRow("1.25 rounds down") << eighths << 2 << 10 << 1;
    QTest::newRow("3.75 rounds up") << eighths << 3 << 10 << 4;
    QTest::newRow("half rounds away from zero") << eighths << 3 << 4 << 2; // 1.5
    // 5 x 4 / 8 = 2.5 is the row that excludes rounding halves to even, which would give 2. The
    // 1.5 above becomes 2 under either rule.
    QTest::newRow("2.5 rounds away from zero") << eighths << 4 << 4 << 3;  // 2.5
    QTest::newRow("negative half likewise") << eighths << 5 << 4 << 2;     // -1.5

    const Figures extremes{int64_min, int64_max, std::int64_t{1} << 62, -1, 0, 0, 0, 0, 0, 0};
    // Both the magnitude 2^63 and its product with the width lie outside the signed 64-bit range,
    // so plain std::int64_t arithmetic would overflow here.
    QTest::newRow("most negative figure is the largest") << extremes << 1 << 40 << 40;
    QTest::newRow("largest positive just below it") << extremes << 2 << 40 << 40;
    QTest::newRow("half of the most negative") << extremes << 3 << 40 << 20;
    // The quotient is 1000 / 2^63, practically zero, and the minimum of one glyph still applies.
    QTest::newRow("minus one against the extremes") << extremes << 4 << 1000 << 1;

    // The largest magnitude is 0 here, so the length must come out as 0 without a division by it.
    const Figures zeros{};
    QTest::newRow("all zero") << zeros << 1 << 30 << 0;
}

void SectorChartTest::barLengthIsProportionalToTheLargestMagnitude()
{
    QFETCH(Figures, figures);
    QFETCH(int, sector);
    QFETCH(int, barWidth);
    QFETCH(int, expected);
    // Sectors count from 1 and the array from 0. A sector of 0 in a row would wrap to a huge index
    // in the cast.
    QCOMPARE(sector_chart::bar_length(figures[static_cast<std::size_t>(sector - 1)], figures, barWidth), expected);
}

void SectorChartTest::sectorLinesShowNumberFigureAndBar_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<int>("barWidth");

    QTest::newRow("mixed signs") << Figures{10, 10, 8, 1, 10, -10, 8, 5, 0, -8} << 30;
    // 40000 x 25 / 123456789 is about 0.008, so each small figure other than zero shows the single
    // minimum glyph beside a full bar of 25.
    QTest::newRow("wide figures") << Figures{-123456789, 2, 0, 0, 40000, 7, 0, 0, 0, 1} << 25;
    QTest::newRow("all zero") << Figures{} << 30;
    QTest::newRow("no room for bars") << Figures{5, -5, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
}

void SectorChartTest::sectorLinesShowNumberFigureAndBar()
{
    QFETCH(Figures, figures);
    QFETCH(int, barWidth);

    constexpr auto ratio = quorvane::breakdown_variant::ratio_breakdown;
    const QStringList lines = sector_chart::chart_lines(QStringLiteral("Bresil"), ratio, figures, barWidth);
    // One heading and ten sectors. QCOMPARE leaves the function on a mismatch, so the loop never
    // indexes a list of another length.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.first(), sector_chart::heading_line(QStringLiteral("Bresil"), ratio));

    for (int k = 1; k <= 10; ++k) {
        const std::int64_t figure = figures[static_cast<std::size_t>(k - 1)];
        const int length = sector_chart::bar_length(figure, figures, barWidth);
        // Zero falls on the positive side, but its length is 0 and the glyph goes unused.
        const QChar glyph = figure < 0 ? sector_chart::negative_bar_glyph : sector_chart::positive_bar_glyph;
        // Tab-separated columns, so that the window's tab stops line them up.
        QStringList expected{QString(), QString::number(k) + QStringLiteral(" :"), QString::number(figure)};
        // Without a bar the line has no fourth field at all, not even a trailing tab, which split
        // would turn into an extra empty string.
        if (length > 0)
            expected << QString(length, glyph);
        // split keeps empty parts, so the leading empty string demands a tab at the start of the
        // line. In "mixed signs", sector 4 with figure 1 must give "", "4 :", "1" and a bar of 1 x
        // 30 / 10 = 3 glyphs.
        QCOMPARE(lines[k].split(QLatin1Char('\t')), expected);
    }
}

void SectorChartTest::headingNamesTheVariantAndTheCountryWhenThereIsOne()
{
    using quorvane::breakdown_variant;
    for (const breakdown_variant variant :
         {breakdown_variant::weighted_breakdown, breakdown_variant::ratio_breakdown}) {
        const QString named = sector_chart::heading_line(QStringLiteral("Nouvelle Zelande"), variant);
        const QString unnamed = sector_chart::heading_line(QString(), variant);
        QVERIFY(named.endsWith(QStringLiteral(" : Nouvelle Zelande")));
        // The country may only be appended: the part before the separator must be the same with
        // and without one.
        QCOMPARE(named, unnamed + QStringLiteral(" : Nouvelle Zelande"));
        QVERIFY(!unnamed.isEmpty());
        // With no country the separator must go too, or the heading would end in a dangling colon.
        QVERIFY(!unnamed.contains(QLatin1Char(':')));
    }
    // The heading tells the two variants apart.
    QCOMPARE(sector_chart::heading_line(QStringLiteral("Laos"), breakdown_variant::weighted_breakdown),
             QStringLiteral("Répartition par secteur, pondérée : Laos"));
    QCOMPARE(sector_chart::heading_line(QStringLiteral("Laos"), breakdown_variant::ratio_breakdown),
             QStringLiteral("Répartition par secteur, en ratios : Laos"));
    QVERIFY(!sector_chart::nothing_to_show_line().isEmpty());
    // Only the difference is required, so either message can be reworded as long as the two stay
    // distinct.
    QVERIFY(sector_chart::nothing_to_show_line() != sector_chart::unreadable_figures_line());
}

void SectorChartTest::columnsLineUpAndBarsFitTheWidth_data()
{
    QTest::addColumn<Figures>("figures");
    QTest::addColumn<double>("available");
    QTest::addColumn<int>("maxBarWidth");
    QTest::addColumn<double>("figureEnd");
    QTest::addColumn<int>("barWidth");

    // Number column "10 :" is 4 wide, a blank 1; the bars start one blank after the figures.
    const Figures mixed{100, -40, 0, 3, 77, -100, 5, 0, 12, 60};
    // The widest figure, "-100", ends at 4 + 1 + 4 = 9 and the bars start at 10, which leaves 50
    // of the 60 units.
    QTest::newRow("negative bars are the wider ones") << mixed << 60.0 << 1000 << 9.0 << 16; // 3 x 16 <= 50
    QTest::newRow("room for one glyph") << mixed << 13.0 << 1000 << 9.0 << 1;
    QTest::newRow("no room after the figures") << mixed << 10.0 << 1000 << 9.0 << 0;
    // The bars would start at 10, beyond the 5 units available. The negative remainder must give a
    // width of 0, not a negative one.
    QTest::newRow("figures beyond the width") << mixed << 5.0 << 1000 << 9.0 << 0;
    // 490 units would hold 163 negative glyphs, so the cap decides.
    QTest::newRow("capped") << mixed << 500.0 << 17 << 9.0 << 17;
    const Figures positive{100, 50, 0, 0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("positive bars only") << positive << 60.0 << 1000 << 8.0 << 25; // 2 x 25 <= 51
    // Every bar is empty whatever the width, so nothing but the cap limits it.
    QTest::newRow("no bars at all grow to the cap") << Figures{} << 60.0 << 1000 << 6.0 << 1000;
}

void SectorChartTest::columnsLineUpAndBarsFitTheWidth()
{
    QFETCH(Figures, figures);
    QFETCH(double, available);
    QFETCH(int, maxBarWidth);
    QFETCH(double, figureEnd);
    QFETCH(int, barWidth);

    // Measuring with miniature_width keeps the expected numbers independent of the fonts
    // installed.
    const sector_chart::ChartColumns columns =
        sector_chart::chart_columns(figures, miniature_width, available, maxBarWidth);
    QCOMPARE(columns.number_end, 4.0);
    QCOMPARE(columns.figure_end, figureEnd);
    QCOMPARE(columns.bar_start, figureEnd + 1);
    QCOMPARE(columns.bar_width, barWidth);

    // Every bar drawn at that width ends within the available width.
    const QStringList lines = sector_chart::chart_lines(QString(), quorvane::breakdown_variant::weighted_breakdown,
                                                        figures, columns.bar_width);
    for (const QString& line : lines.mid(1)) {
        // Field 3 is the bar, after the empty field, the number and the figure. section gives an
        // empty string for a line that has no such field.
        const QString bar = line.section(QLatin1Char('\t'), 3);
        // For "negative bars are the wider ones" the longest bar ends at 10 + 48 = 58, and a 17th
        // glyph would reach 61. The exception for empty bars is needed where bar_start alone
        // already exceeds the available width.
        QVERIFY(columns.bar_start + miniature_width(bar) <= available || bar.isEmpty());
    }
}

// The tests work on strings and numbers only, so no application object is created. A test that
// used real fonts or widgets would need another main macro.
QTEST_APPLESS_MAIN(SectorChartTest)
#include "sector_chart_test.moc"
