/*
 * Supplies the screen's size and resolution from Qt's primary screen.
 */
#pragma once

#include "platform/screeninfo.h"

class QtScreenInfo final : public ScreenInfo
{
public:
    QSize pixelSize() const override;
    qreal logicalDpi() const override;
};
