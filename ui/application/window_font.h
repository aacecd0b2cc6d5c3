// SPDX-License-Identifier: MIT
// The windows' font and its character height.
#pragma once

#include <QFont>

// The character height of the windows' font, in pixels.
inline constexpr int window_font_pixels = 11;

// The windows' font: "MS Sans Serif" at the given character height in pixels where the system
// has it, otherwise the closest sans-serif face it has at that size.
QFont game_font(int pixel_size);
