#pragma once

#include <QtGlobal>

// Shows the hourglass pointer for the lifetime of the object, so every exit path restores it.
class WaitCursor final
{
    Q_DISABLE_COPY_MOVE(WaitCursor)

public:
    WaitCursor();
    ~WaitCursor();
};
