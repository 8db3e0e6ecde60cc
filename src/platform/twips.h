#pragma once

#include <QRect>

#include <cmath>

// Positions and sizes are given in twips (1/1440 inch): 15 twips a pixel at 96 dpi.
inline int twipsToPixels(int twips, qreal dpi)
{
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

inline int pixelsToTwips(int pixels, qreal dpi)
{
    return static_cast<int>(std::lround(pixels * 1440.0 / dpi));
}

// A rectangle given in twips (left, top, width, height), in pixels.
inline QRect twipsToPixels(const QRect &twips, qreal dpi)
{
    return {twipsToPixels(twips.left(), dpi), twipsToPixels(twips.top(), dpi), twipsToPixels(twips.width(), dpi),
            twipsToPixels(twips.height(), dpi)};
}
