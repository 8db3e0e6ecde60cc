/*
 * Asks for the primary screen anew on each call, and falls back to 1024 by 768 pixels at 96 dpi.
 */
#include "platform/qt/qtscreeninfo.h"

#include <QGuiApplication>
#include <QScreen>

QSize QtScreenInfo::pixelSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

qreal QtScreenInfo::logicalDpi() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}
