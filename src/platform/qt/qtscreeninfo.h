#pragma once

#include "screeninfo.h"

class QtScreenInfo final : public ScreenInfo
{
public:
    QSize pixelSize() const override;
    qreal logicalDpi() const override;
};
