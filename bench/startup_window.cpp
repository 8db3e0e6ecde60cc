// The program's start-up as its user meets it, which bench_search times from the outside: the
// main window opens the catalog given and shows its disk grid filled. Then this process prints
// the number of disks shown and its own peak resident memory in MiB, "1000 61.2", and ends.
//
//   startup_window HOME CATALOG     HOME the program's folder (voldex.ini), run offscreen
//
// The services are the tests' stand-ins: no sound is played, no message box waits for a click.

#include "benchline.h"
#include "platform/timezone.h"
#include "shell/session.h"
#include "shell/windows/main.h"
#include "support/standins.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    settleLocalTimeZone();
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_window HOME CATALOG\n");
        return 2;
    }
    StandIns standIns;
    Session session(QString::fromLocal8Bit(argv[1]), standIns.services);
    session.settings.CatalogOverride = QString::fromLocal8Bit(argv[2]);
    const std::unique_ptr<Main> window = StartProgram(session);
    if (!window || !QTest::qWaitForWindowExposed(window.get())) {
        return 1;
    }
    auto *disks = window->findChild<QTableView *>(QStringLiteral("grdDisks"));
    if (!disks) {
        return 1;
    }
    // The whole window drawn, as its user sees it: menus and status line too, with an empty catalog
    // as with a full one, so that both draw text.
    window->repaint();
    disks->viewport()->repaint();
    std::printf("%d %.1f\n", session.DiskData.rowCount(), Bench::peakMiB());
    return 0;
}
