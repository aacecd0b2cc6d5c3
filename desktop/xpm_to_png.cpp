// SPDX-License-Identifier: MIT
// Build tool: turns the program's XPM icon into the PNG of the desktop's icon theme, refusing a
// picture that is not the 32 by 32, at most 16-colour icon the program declares.
#include <QImage>
#include <QSet>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.xpm ICON.png\n", argv[0]);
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
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(pixels.pixel(x, y)) != 0)
                colours.insert(pixels.pixel(x, y));
    if (colours.size() > 16) {
        std::fprintf(stderr, "%s: %s has %lld colours, more than 16\n", argv[0], argv[1],
                     static_cast<long long>(colours.size()));
        return 1;
    }
    if (!pixels.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
