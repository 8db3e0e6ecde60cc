#include "platform/qt/centerform.h"

#include "platform/screeninfo.h"

#include <QWidget>

void CenterForm(QWidget *window, const ScreenInfo &screen)
{
    if (!window->testAttribute(Qt::WA_Resized)) {
        // A window that was never given a size takes its layout's when shown; take it now.
        window->adjustSize();
    }
    const QSize outer = window->frameGeometry().size();
    const QSize room = screen.pixelSize();
    // move() places the outer frame of a window.
    window->move((room.width() - outer.width()) / 2, (room.height() - outer.height()) / 2);
}
