#include "main.h"
#include "clock.h"
#include "fatimage.h"
#include "homefolder.h"
#include "qtlauncher.h"
#include "qtmessagebox.h"
#include "qtprinttarget.h"
#include "qtscreeninfo.h"
#include "qtsoundplayer.h"
#include "services.h"
#include "session.h"
#include "systemdrives.h"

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
    SystemDrives drives(home + QStringLiteral("/voldex.ini"), openFatImage);
    Services services{messages, sound, screen, clock, printer, launcher, drives};

    Session session(home, services);
    const std::unique_ptr<Main> window = StartProgram(session);
    if (!window) {
        return 1;
    }
    return QApplication::exec();
}
