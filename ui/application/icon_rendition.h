// SPDX-License-Identifier: MIT
// The program's icon picture drawn at a given size, as the desktop theme has it.
#pragma once

#include <QImage>

// The program's square icon picture drawn at `side` pixels, the same for the window and for the
// desktop theme. Every pixel is a pixel of the picture: no filtering, no new colour. A side that
// is a whole multiple of the picture's is the picture enlarged by that factor; another side gets
// the largest whole enlargement that fits, the picture itself, or, below the picture's size, its
// half (the pixel at the centre of each 2 by 2 block), centred on a transparent square. An
// uneven enlargement such as 1.5 times would draw the icon's one-pixel outlines one or two
// pixels wide in turn.
QImage icon_rendition(const QImage& picture, int side);
