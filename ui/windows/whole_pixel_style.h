// SPDX-License-Identifier: MIT
// The application's style, with push buttons' bevels in whole device pixels.
#pragma once

class QStyle;

// The application's style, with a push button's bevel drawn in whole device pixels at a
// fractional scale: the style draws it for the button's device pixels at a scale of 1, so that
// its border is one pixel on every side and flush with the button's edge, where the scaled
// drawing would set the right and bottom lines a pixel in with a blended line outside. At whole
// scales the style draws as it always does. One instance for the application, which owns it.
QStyle* whole_pixel_style();
