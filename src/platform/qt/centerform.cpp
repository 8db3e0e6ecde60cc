#include "centerform.h"

#include "screeninfo.h"

#include <QWidget>

void CenterForm(QWidget &window, const ScreenInfo &screen)
{
    const QSize outer = window.frameGeometry().size();
    const QSize area = screen.pixelSize();
    window.move((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
}
