#pragma once

#include <QRect>

#include <cmath>

namespace vl {

// Window layouts are kept in twips, at 15 twips to the pixel of the design resolution.
inline constexpr double kTwipsPerPixel = 15.0;

// A length in twips as pixels, rounded to the nearest.
inline int TwipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// A rectangle given in twips (left, top, width, height), in pixels.
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace vl
