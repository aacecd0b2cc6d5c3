// SPDX-License-Identifier: MIT
// The window icon at every size it offers is the 32 by 32 picture drawn pixel for pixel: whole
// enlargements, and the picture itself centred where the size is no whole multiple.
#include "program_icon.h"

#include <QSet>
#include <QTest>

namespace {

// No blended colour: every pixel of the rendition has a colour of the picture.
void verify_only_picture_colours(const QImage& rendition, const QImage& picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    for (int y = 0; y < rendition.height(); ++y)
        for (int x = 0; x < rendition.width(); ++x)
            QVERIFY2(colours.contains(rendition.pixel(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

} // namespace

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void everySizeIsAnExactEnlargement_data();
    void everySizeIsAnExactEnlargement();
    void sizesBetweenTheOfferedOnesStaySharp();
};

void ProgramIconTest::everySizeIsAnExactEnlargement_data()
{
    QTest::addColumn<int>("side");
    for (const QSize& size : program_icon_sizes())
        QTest::newRow(qPrintable(QString::number(size.width()))) << size.width();
}

void ProgramIconTest::everySizeIsAnExactEnlargement()
{
    QFETCH(int, side);

    const QIcon icon = program_icon();
    QVERIFY(icon.availableSizes().contains(QSize(side, side)));
    const QImage picture = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage rendition = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(rendition.size(), QSize(side, side));
    // Whole multiples make squares of side / 32 pixels; 48 is the picture itself on a
    // transparent square, so that no outline comes out one pixel wide here and two there.
    const int factor = side / 32;
    const int margin = (side - 32 * factor) / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool inside = x >= margin && y >= margin && x < margin + 32 * factor && y < margin + 32 * factor;
            const QRgb expected =
                inside ? picture.pixel((x - margin) / factor, (y - margin) / factor) : qRgba(0, 0, 0, 0);
            QCOMPARE(rendition.pixel(x, y), expected);
        }
}

void ProgramIconTest::sizesBetweenTheOfferedOnesStaySharp()
{
    // A size asked for outside the list is still a square of picture pixels, never blurred.
    const QImage picture = program_icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage odd = program_icon().pixmap(QSize(80, 80)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(odd.size(), QSize(80, 80));
    QCOMPARE(program_icon().pixmap(QSize(256, 256)).size(), QSize(256, 256));
    verify_only_picture_colours(odd, picture);
}

QTEST_MAIN(ProgramIconTest)
#include "program_icon_test.moc"
