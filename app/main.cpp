#include "main.h"
#include "clock.h"
#include "homefolder.h"
#include "qtlauncher.h"
#include "qtmessagebox.h"
#include "qtprinttarget.h"
#include "qtscreeninfo.h"
#include "qtsoundplayer.h"
#include "services.h"
#include "session.h"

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
    QtPrintTarget printer;
    QtLauncher launcher;
    Services services{messages, sound, screen, clock, printer, launcher};

    Session session(homeFolder(), services);
    const std::unique_ptr<Main> window = StartProgram(session);
    if (!window) {
        return 1;
    }
    return QApplication::exec();
}
