// A disk of 100,000 files: how long choosing it, scrolling its file grid and re-sorting take
// in the main window. The grids read only the rows they show, so each step should feel
// immediate whatever the size of the disk.
#include "catalog/catalog.h"
#include "shell/session.h"
#include "shell/windows/main.h"
#include "support/standins.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int fileCount = 100000;
// What "at once" means here: well under the moment a user notices a wait.
constexpr qint64 targetMs = 250;

void makeCatalog(const QString &path)
{
    auto catalog = Catalog::create(path);
    catalog->addDisk({0, QStringLiteral("a small disk"), {}, {}, 1, {}});
    const qint64 big = catalog->addDisk({0, QStringLiteral("big disk"), {}, {}, 2, {}});
    catalog->database().transaction();
    for (int i = 0; i < fileCount; ++i) {
        // Names out of their logged order, so sorting has work to do.
        const int n = int((qint64(i) * 7919) % fileCount);
        catalog->addFile({0,
                          big,
                          QStringLiteral("F%1.TXT").arg(n, 6, 10, QLatin1Char('0')),
                          QStringLiteral("A:\\DIR%1\\").arg(n % 50),
                          n,
                          QDateTime(QDate(1998, 3, 3), QTime(n % 24, n % 60)),
                          true,
                          n % 7 == 0,
                          {}});
    }
    catalog->database().commit();
}

} // namespace

class BenchFileGrid final : public QObject
{
    Q_OBJECT

private:
    void report(const char *step, qint64 ms)
    {
        qInfo("%-40s %5lld ms (target %lld ms)", step, static_cast<long long>(ms), static_cast<long long>(targetMs));
        QVERIFY2(ms <= targetMs, step);
    }

private Q_SLOTS:
    void bigDisk_opensScrollsAndSortsAtOnce()
    {
        QTemporaryDir home;
        makeCatalog(home.filePath(QStringLiteral("voldex.mdb")));
        StandIns standIns;
        Session session(home.path(), standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        auto *grid = main->findChild<QTableView *>(QStringLiteral("grdFiles"));
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));

        QElapsedTimer timer;
        timer.start();
        QVERIFY(session.DiskData.setCurrentRow(1));
        grid->viewport()->repaint();
        report("choose the disk and show its files", timer.elapsed());
        QCOMPARE(session.FileData.rowCount(), fileCount);

        timer.restart();
        for (int step = 1; step <= 10; ++step) {
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() * step / 10);
            grid->viewport()->repaint();
        }
        report("scroll to ten places down to the end", timer.elapsed());
        QCOMPARE(grid->indexAt(QPoint(1, grid->viewport()->height() - 2)).row(), fileCount - 1);

        timer.restart();
        session.FileSortColumn = 4;
        session.RequeryFiles();
        grid->viewport()->repaint();
        report("re-sort the files by size", timer.elapsed());
        QCOMPARE(session.FileData.at(fileCount - 1).FileSize, fileCount - 1);
    }
};

QTEST_MAIN(BenchFileGrid)
#include "bench_filegrid.moc"
