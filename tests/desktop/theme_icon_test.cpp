// SPDX-License-Identifier: MIT
// The desktop's theme icon and the window's icon must be one and the same 32 by 32, 16-colour
// picture.
#include "program_icon.h"

#include <QImage>
#include <QSet>
#include <QTest>

namespace {

// QIcon can return a pixmap smaller than the size asked for, so callers check the size themselves.
QImage window_icon_picture()
{
    const QIcon icon = program_icon();
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Skips fully transparent pixels, whatever their RGB. Alpha is part of the value counted:
// 0xFF102030 and 0x80102030 are two colours.
qsizetype opaque_colours(const QImage& picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 0)
                colours.insert(picture.pixel(x, y));
    return colours.size();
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
        // Rejects a picture that is blank (0) or of a single colour (1).
        QVERIFY(opaque_colours(picture) > 1);
        QVERIFY(opaque_colours(picture) <= 16);
    }

    void themeIconIsTheProgramIcon()
    {
        QImage theme(QStringLiteral(QUORVANE_THEME_ICON));
        QVERIFY2(!theme.isNull(), QUORVANE_THEME_ICON);
        // Same format as window_icon_picture() gives, so that pixels compare as equal ARGB values.
        theme = theme.convertToFormat(QImage::Format_ARGB32);
        const QImage window = window_icon_picture();
        // QCOMPARE returns on a mismatch, so the loops below stay within both pictures.
        QCOMPARE(theme.size(), window.size());
        for (int y = 0; y < theme.height(); ++y)
            for (int x = 0; x < theme.width(); ++x)
                QCOMPARE(theme.pixel(x, y), window.pixel(x, y));
    }
};

// The generated main() creates the application object that QPixmap needs.
QTEST_MAIN(ThemeIconTest)
#include "theme_icon_test.moc"
