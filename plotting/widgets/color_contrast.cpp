/*
 * Picks text colours that stand out from a background. Each colour is reduced to a luminance, two
 * luminances give a contrast ratio, and TextColourOn keeps the preferred colour or falls back on
 * that ratio.
 */
#include "plotting/widgets/color_contrast.h"

#include <algorithm>
#include <cmath>

namespace {
double Linear(int component)
{
    const double c = component / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
constexpr COLORREF kBlack = MakeColorRef(0, 0, 0);
constexpr COLORREF kWhite = MakeColorRef(255, 255, 255);
} // namespace

double RelativeLuminance(COLORREF colour)
{
    return 0.2126 * Linear(ColorRefRed(colour)) + 0.7152 * Linear(ColorRefGreen(colour)) +
           0.0722 * Linear(ColorRefBlue(colour));
}

double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF ReadableTextOn(COLORREF fill)
{
    // A tie goes to black.
    return ContrastRatio(kBlack, fill) >= ContrastRatio(kWhite, fill) ? kBlack : kWhite;
}

COLORREF TextColourOn(COLORREF preferred, COLORREF fill)
{
    // Yellow on white reaches only about 1.07, so it is replaced by black.
    return ContrastRatio(preferred, fill) >= kStatusWordContrast ? preferred : ReadableTextOn(fill);
}
