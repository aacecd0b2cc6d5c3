// SPDX-License-Identifier: MIT
// Drawing the program's icon picture at a given size.
#include "icon_rendition.h"

#include <QColor>

// Handles exact multiples with an early return; any other size is first built as `drawn` from
// whole pixels, then copied onto a transparent square. An empty or non-square picture, or a side
// below 1, gives a null image.
QImage icon_rendition(const QImage& picture, int side)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const int picture_side = source.width();
    if (side <= 0 || picture_side <= 0 || source.height() != picture_side)
        return {};
    // Whole enlargements are Qt's own nearest-neighbour scaling, which repeats each pixel exactly.
    if (side % picture_side == 0)
        return source.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    QImage drawn;
    if (side > picture_side) {
        // Integer division drops the remainder: a 32-pixel picture at side 80 is enlarged to 64,
        // at side 48 it stays 32.
        const int whole = side / picture_side * picture_side;
        drawn =
            whole == picture_side ? source : source.scaled(whole, whole, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        const int half = picture_side / 2;
        // For a 32-pixel picture, sides 16 to 31 hold the half; side 15 gives a null image.
        if (half == 0 || half > side)
            return {};
        drawn = QImage(half, half, QImage::Format_ARGB32);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
                drawn.setPixel(x, y, source.pixel(2 * x + 1, 2 * y + 1));
    }
    QImage result(side, side, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    // An odd remainder leaves the extra pixel right and below.
    const int margin = (side - drawn.width()) / 2;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            result.setPixel(margin + x, margin + y, drawn.pixel(x, y));
    return result;
}
