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

// A window's fixed layout, drawn in twips, in pixels at the screen's dots per inch: `px(240)` is a
// length, `px(240, 120, 3495, 285)` a control's place (left, top, width, height).
class TwipsLayout
{
public:
    explicit TwipsLayout(qreal dpi)
        : m_dpi(dpi)
    {}

    qreal dpi() const { return m_dpi; }

    int operator()(int twips) const { return twipsToPixels(twips, m_dpi); }

    QRect operator()(int left, int top, int width, int height) const
    {
        return twipsToPixels(QRect(left, top, width, height), m_dpi);
    }

private:
    qreal m_dpi;
};
