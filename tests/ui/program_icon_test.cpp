// SPDX-License-Identifier: MIT
// The window icon at every size it offers is the 32 by 32 picture enlarged pixel for pixel.
#include "program_icon.h"

#include <QSet>
#include <QTest>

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
    QSet<QRgb> colours;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            QCOMPARE(rendition.pixel(x, y), picture.pixel(x * 32 / side, y * 32 / side));
            colours.insert(rendition.pixel(x, y));
        }
    }
    // No blended colour: the 16-colour palette (and the transparent background) only.
    QVERIFY(colours.size() <= 17);
    if (side % 32 == 0) {
        // Whole multiples: every picture pixel becomes a square of side / 32 pixels.
        const int k = side / 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(rendition.pixel(x * k + k - 1, y * k + k - 1), picture.pixel(x, y));
    }
}

void ProgramIconTest::sizesBetweenTheOfferedOnesStaySharp()
{
    // A size asked for outside the list is still a square of picture pixels, never blurred.
    const QImage picture = program_icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage odd = program_icon().pixmap(QSize(80, 80)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(odd.size(), QSize(80, 80));
    QCOMPARE(program_icon().pixmap(QSize(256, 256)).size(), QSize(256, 256));
    QSet<QRgb> picture_colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture_colours.insert(picture.pixel(x, y));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            QVERIFY(picture_colours.contains(odd.pixel(x, y)));
}

QTEST_MAIN(ProgramIconTest)
#include "program_icon_test.moc"
