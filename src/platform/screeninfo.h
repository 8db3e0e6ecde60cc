#pragma once

#include <QSize>

// The primary screen, as start-up and window centring see it.
class ScreenInfo
{
public:
    virtual ~ScreenInfo() = default;
    // Size of the whole screen in pixels.
    virtual QSize pixelSize() const = 0;
    // Logical dots per inch, for converting twips.
    virtual qreal logicalDpi() const = 0;
};
