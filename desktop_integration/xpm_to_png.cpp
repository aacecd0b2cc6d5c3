// SPDX-License-Identifier: MIT
// Build tool: draws the desktop theme's renditions of the program's XPM icon, refusing a
// picture that is not the 32 by 32, at most 16-colour icon the program declares.
//
// Usage: xpm_to_png ICON.xpm THEME_DIR NAME SIZE...
// writes THEME_DIR/SIZExSIZE/apps/NAME.png for each size and THEME_DIR/scalable/apps/NAME.svg.
//
// Every rendition is the window icon's own at that size (icon_rendition): the picture's pixels
// exactly, whole enlargements, the picture itself centred at 48, its half centred at 16 to 24.
#include "icon_rendition.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <cstdio>

namespace {

// Always returns false, so a writer can report a problem and give up in one return statement; main
// turns that false into exit status 1.
bool fail(const char* program, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(message));
    return false;
}

// One rectangle per run of equal pixels in a row; transparent pixels are left out.
QByteArray scalable_rendition(const QImage& picture)
{
    QByteArray svg = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Each arg call fills both places of its marker, so a 32 by 32 picture gets width 32, height
    // 32 and the viewBox 0 0 32 32. One unit is one pixel, and crispEdges asks the renderer not to
    // blur the seams between neighbouring rectangles.
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\""
                          " shape-rendering=\"crispEdges\">\n")
               .arg(picture.width())
               .arg(picture.height())
               .toUtf8();
    for (int y = 0; y < picture.height(); ++y) {
        int x = 0;
        while (x < picture.width()) {
            const QRgb colour = picture.pixel(x, y);
            int end = x + 1;
            // The comparison includes alpha, so equal colours of different opacity make separate
            // runs. A row of three red pixels, one transparent and one blue gives a rectangle at x
            // 0 of width 3, nothing for x 3, and one at x 4 of width 1.
            while (end < picture.width() && picture.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0) {
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"%4\"")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(QColor(colour).name(QColor::HexRgb))
                           .toUtf8();
                // The HexRgb name carries no alpha, so a partly transparent run needs its own
                // attribute: alpha 51 becomes 0.2.
                if (qAlpha(colour) != 255)
                    svg += QStringLiteral(" fill-opacity=\"%1\"").arg(qAlpha(colour) / 255.0).toUtf8();
                svg += "/>\n";
            }
            // The end is at least x + 1, so the loop always advances, past transparent runs too.
            x = end;
        }
    }
    svg += "</svg>\n";
    return svg;
}

bool write_file(const char* program, const QString& path, const QByteArray& bytes)
{
    // A folder that already exists counts as success, so repeated builds into the same theme pass
    // here.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fail(program, QStringLiteral("cannot make the folder of %1").arg(path));
    QFile file(path);
    // QFile buffers its writes, so a full disk may show only at the flush; closing in the
    // destructor would report nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return fail(program, QStringLiteral("cannot write %1").arg(path));
    return true;
}

// Encodes in memory first, so a picture that cannot be encoded leaves the file at the path
// untouched.
bool write_png(const char* program, const QString& path, const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return fail(program, QStringLiteral("cannot encode %1").arg(path));
    return write_file(program, path, png);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s ICON.xpm THEME_DIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]), "XPM");
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s as XPM\n", argv[0], argv[1]);
        return 1;
    }
    if (picture.width() != 32 || picture.height() != 32) {
        std::fprintf(stderr, "%s: %s is %dx%d, not 32x32\n", argv[0], argv[1], picture.width(), picture.height());
        return 1;
    }
    QSet<QRgb> colours;
    // Plain 32-bit pixels, whatever format the reader chose; the colour count and both kinds of
    // rendition work from this copy.
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(pixels.pixel(x, y)) != 0)
                colours.insert(pixels.pixel(x, y));
    // Fully transparent pixels were not counted, so 16 visible colours plus transparency pass.
    if (colours.size() > 16) {
        std::fprintf(stderr, "%s: %s has %lld colours, more than 16\n", argv[0], argv[1],
                     static_cast<long long>(colours.size()));
        return 1;
    }

    const QString theme = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
        // Sizes are checked as they are reached: with 32 48 big, two PNGs are written before the
        // exit with status 2, the status for bad arguments.
        if (!number || size < 16 || size > 1024) {
            std::fprintf(stderr, "%s: %s is not an icon size from 16 to 1024\n", argv[0], argv[i]);
            return 2;
        }
        const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(theme).arg(size).arg(name);
        if (!write_png(argv[0], path, icon_rendition(pixels, size)))
            return 1;
    }
    if (!write_file(argv[0], QStringLiteral("%1/scalable/apps/%2.svg").arg(theme, name), scalable_rendition(pixels)))
        return 1;
    return 0;
}
