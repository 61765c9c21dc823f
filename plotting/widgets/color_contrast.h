#pragma once
// How well one colour reads on another: the relative luminance and contrast ratio of the
// accessibility guidelines for the web (1:1 for equal colours, 21:1 for black on white), and the
// text colour a coloured status word takes on its fill.

#include "plotting/widgets/color_ref.h"

// A coloured status word (an alarm level, a chemical's band) reads at least this well on its
// background.
constexpr double kStatusWordContrast = 3.0;

// 0 for black, 1 for white, from the gamma-expanded sRGB components.
double RelativeLuminance(COLORREF colour);
// (lighter + 0.05) / (darker + 0.05), 1 ... 21, whichever order the colours come in.
double ContrastRatio(COLORREF a, COLORREF b);
// Black or white, whichever reads better on the fill.
COLORREF ReadableTextOn(COLORREF fill);
// The preferred text colour when it reads at least kStatusWordContrast on the fill, else
// black or white.
COLORREF TextColourOn(COLORREF preferred, COLORREF fill);
