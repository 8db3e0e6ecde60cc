#pragma once

#include <QScreen>
#include <QWidget>

// Places a window that is not shown yet at the centre of its screen, outer size counted and
// without clamping, as the main window's CenterForm does for every command window.
inline void centerOnScreen(QWidget &window)
{
    const QRect screen = window.screen()->geometry();
    const QSize outer = window.frameGeometry().size();
    window.move(screen.left() + (screen.width() - outer.width()) / 2,
                screen.top() + (screen.height() - outer.height()) / 2);
}
