// SPDX-License-Identifier: MIT
// The desktop's theme icons and the window's icon must be one and the same 32 by 32, 16-colour
// picture, drawn pixel for pixel at every size, and the application must name the desktop
// entry the icons and the metadata are named after.
#include "game_program.h"
#include "program_icon.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Reference for the other tests. The conversion to ARGB32 matters because pixels are later
// compared as plain numbers, so both sides must hold colours unmultiplied by their alpha.
QImage window_icon_picture()
{
    const QIcon icon = program_icon();
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A pixel with alpha 0 is skipped whatever its red, green and blue hold, while a partly
// transparent one counts. QRgb includes the alpha, so one hue at two opacities makes two entries.
QSet<QRgb> opaque_colours(const QImage& picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 0)
                colours.insert(picture.pixel(x, y));
    return colours;
}

QString theme_file(const QString& folder, const QString& extension)
{
    // Both macros must expand to string literals, since they are joined with their neighbours at
    // compile time. "48x48" and "png" give the theme folder, then /48x48/apps/, then the
    // application id with .png.
    return QStringLiteral(QUORVANE_ICON_THEME "/%1/apps/" QUORVANE_APP_ID ".%2").arg(folder, extension);
}

// The picture the theme must show at size: whole enlargements where the size is a multiple of
// 32, otherwise the picture itself or its half by nearest neighbour, centred.
QRgb expected_pixel(const QImage& picture, int size, int x, int y)
{
    const QRgb transparent = qRgba(0, 0, 0, 0);
    if (size % 32 == 0) {
        // At size 64 the factor is 2, so pixels 62 and 63 both read picture column 31. At 32 the
        // factor is 1 and the picture is read unchanged.
        const int factor = size / 32;
        return picture.pixel(x / factor, y / factor);
    }
    // Size 48 draws all 32 pixels with a margin of 8, filling 8 to 39. Size 22 draws the 16-pixel
    // half with a margin of 3, filling 3 to 18. Sizes below 16 would make the margin negative.
    const int drawn = size > 32 ? 32 : 16;
    const int margin = (size - drawn) / 2;
    if (x < margin || y < margin || x >= margin + drawn || y >= margin + drawn)
        return transparent;
    if (drawn == 32)
        return picture.pixel(x - margin, y - margin);
    // Halving keeps the lower right pixel of each 2 by 2 block: drawn column 0 reads column 1 and
    // column 15 reads 31, the last one.
    return picture.pixel(2 * (x - margin) + 1, 2 * (y - margin) + 1);
}

} // namespace

class ThemeIconTest : public QObject {
    Q_OBJECT

private slots:
    void programIconIsOne32By32PictureInAtMost16Colours()
    {
        const QIcon icon = program_icon();
        // The picture itself comes first; the larger sizes are its enlargements.
        QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
        const QImage picture = window_icon_picture();
        QCOMPARE(picture.size(), QSize(32, 32));
        // The lower bound rejects a blank or single-coloured picture, which would pass the limit
        // of 16.
        QVERIFY(opaque_colours(picture).size() > 1);
        QVERIFY(opaque_colours(picture).size() <= 16);
    }

    void themeIconIsTheProgramIconPixelForPixel_data()
    {
        QTest::addColumn<int>("size");
        // These sizes reach each branch of expected_pixel: 16, 22 and 24 the half, 48 the centred
        // picture, the rest whole enlargements.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << size;
    }

    void themeIconIsTheProgramIconPixelForPixel()
    {
        QFETCH(int, size);
        const QString path = theme_file(QStringLiteral("%1x%1").arg(size), QStringLiteral("png"));
        QImage theme(path);
        QVERIFY2(!theme.isNull(), qPrintable(path));
        theme = theme.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(theme.size(), QSize(size, size));
        const QImage window = window_icon_picture();
        // A subset is enough because halving may drop a colour, but scaling must not blend in a
        // new one.
        QVERIFY(opaque_colours(window).contains(opaque_colours(theme)));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (theme.pixel(x, y) != expected_pixel(window, size, x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3, not #%4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(theme.pixel(x, y), 8, 16, QLatin1Char('0'))
                                         .arg(expected_pixel(window, size, x, y), 8, 16, QLatin1Char('0'))));
    }

    // A title bar and the desktop's menu show one drawing at each size the window offers.
    void windowIconIsTheThemeRenditionAtEverySizeItOffers_data()
    {
        QTest::addColumn<int>("size");
        // Each size offered here needs a theme PNG of its own, or its row fails.
        for (const QSize& size : program_icon_sizes())
            QTest::addRow("%d", size.width()) << size.width();
    }

    void windowIconIsTheThemeRenditionAtEverySizeItOffers()
    {
        QFETCH(int, size);
        const QString path = theme_file(QStringLiteral("%1x%1").arg(size), QStringLiteral("png"));
        const QImage theme = QImage(path).convertToFormat(QImage::Format_ARGB32);
        // Converting a null image gives a null image, so a file that didn't load is still caught
        // here.
        QVERIFY2(!theme.isNull(), qPrintable(path));
        const QImage window = program_icon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(window.size(), theme.size());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (window.pixel(x, y) != theme.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3 in the window icon, #%4 in the theme")
                                         .arg(x)
                                         .arg(y)
                                         .arg(window.pixel(x, y), 8, 16, QLatin1Char('0'))
                                         .arg(theme.pixel(x, y), 8, 16, QLatin1Char('0'))));
    }

    // The scalable icon is drawn from crisp unit rectangles; painting them gives the picture.
    void scalableIconPaintsTheProgramIcon()
    {
        QFile file(theme_file(QStringLiteral("scalable"), QStringLiteral("svg")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QImage painted(32, 32, QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        // Marks the pixels already taken by a rectangle, apart from their colour, so that an
        // overlap shows even between equal fills.
        QImage covered(32, 32, QImage::Format_ARGB32);
        covered.fill(Qt::transparent);
        QXmlStreamReader svg(&file);
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name().toString(), QStringLiteral("svg"));
        QCOMPARE(svg.attributes().value("viewBox").toString(), QStringLiteral("0 0 32 32"));
        QCOMPARE(svg.attributes().value("shape-rendering").toString(), QStringLiteral("crispEdges"));
        while (svg.readNextStartElement()) {
            const QXmlStreamAttributes attributes = svg.attributes();
            QCOMPARE(svg.name().toString(), QStringLiteral("rect"));
            // toInt clears its flag for a missing or fractional value, which would otherwise pass
            // as 0.
            bool ok[4] = {};
            const int left = attributes.value("x").toInt(&ok[0]);
            const int top = attributes.value("y").toInt(&ok[1]);
            const int width = attributes.value("width").toInt(&ok[2]);
            const int height = attributes.value("height").toInt(&ok[3]);
            QVERIFY(ok[0] && ok[1] && ok[2] && ok[3]);
            QVERIFY(left >= 0 && top >= 0 && width > 0 && height > 0 && left + width <= 32 && top + height <= 32);
            // The fill colour read below would not reflect this attribute, so the comparison would
            // miss its effect.
            QVERIFY(!attributes.hasAttribute("fill-opacity"));
            const QColor fill(attributes.value("fill").toString());
            QVERIFY(fill.isValid());
            for (int y = top; y < top + height; ++y)
                for (int x = left; x < left + width; ++x) {
                    QVERIFY2(covered.pixel(x, y) == 0, "two rectangles overlap");
                    covered.setPixel(x, y, qRgba(0, 0, 0, 255));
                    painted.setPixel(x, y, fill.rgba());
                }
            // Moves past the rectangle's end tag. Without it the next readNextStartElement would
            // stop at that tag, return false and end the loop after one rectangle.
            svg.skipCurrentElement();
        }
        // Malformed XML ends the loop just as the closing svg tag does; only the error state tells
        // them apart.
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
        const QImage window = window_icon_picture();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Pixels no rectangle covers stay 0 in the painted image, so a transparent window
                // pixel is reduced to 0 whatever colour it carries.
                const QRgb expected = qAlpha(window.pixel(x, y)) == 0 ? 0 : window.pixel(x, y);
                QCOMPARE(painted.pixel(x, y), expected);
            }
    }

    void applicationNamesItsDesktopEntry()
    {
        set_up_application();
        // The same macro names the theme files in theme_file, which ties the application's desktop
        // entry to its icons.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(QUORVANE_APP_ID));
        QCOMPARE(QGuiApplication::applicationVersion(), QStringLiteral("1.0.0.0"));
    }
};

// Creates the application object before the slots run, which the pixmaps in these tests require.
QTEST_MAIN(ThemeIconTest)
#include "theme_icon_test.moc"
