#include "shell/windows/main.h"
#include "media/images/diskimage.h"
#include "media/systemdrives.h"
#include "platform/clock.h"
#include "platform/homefolder.h"
#include "platform/qt/qtlauncher.h"
#include "platform/qt/qtmessagebox.h"
#include "platform/qt/qtprinttarget.h"
#include "platform/qt/qtscreeninfo.h"
#include "platform/qt/qtsoundplayer.h"
#include "platform/services.h"
#include "shell/session.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Voldex"));
    QApplication::setApplicationVersion(QStringLiteral(VOLDEX_VERSION));

    QtMessageBox messages;
    QtSoundPlayer sound;
    QtScreenInfo screen;
    SystemClock clock;
    const QString home = homeFolder();
    QtPrintTarget printer;
    QtLauncher launcher;
    SystemDrives drives(home + QStringLiteral("/voldex.ini"), openDiskImage);
    Services services{messages, sound, screen, clock, printer, launcher, drives};

    Session session(home, services);
    const std::unique_ptr<Main> window = StartProgram(session);
    if (!window) {
        return 1;
    }
    return QApplication::exec();
}
