#pragma once

#include <QtGlobal>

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
