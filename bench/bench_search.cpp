// Searches of a catalog of files and as many archive entries, at 10,000, 100,000 and 1,000,000
// files (the largest given on the command line), each figure one "bench:" line:
//   - name GAME*.EXE (2,000 hits at the full size), note "game" (40,000), note "game 12345" (a
//     handful): the whole search, against absolute targets;
//   - name "*" (every row): the first lines shown, all of them shown, and the peak memory;
//   - the catalog's size with its search index against the same catalog without it;
//   - the start-up of voldex-cli listing the disks of the catalog against an empty catalog, and
//     its peak memory.
//
//   bench_search [files]     default 1000000
//
// Exits non-zero when a figure misses its target. The catalogs live in a temporary folder.

#include "benchline.h"
#include "catalog/catalog.h"
#include "catalog/statements.h"
#include "platform/messagebox.h"
#include "search/catalogsearch.h"
#include "search/searchresultmodel.h"
#include "search/searchrun.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

constexpr int rounds = 5;
constexpr int filesPerDisk = 1000;
constexpr int entriesPerArchive = 100;

// The number a note of a game gives: one game note in 1,000 says 12345.
int gameNumber(int row)
{
    return 12000 + (row / 50) % 1000;
}

// Files on disks of 1,000 files, every 100th an archive of 100 entries. One file and one entry
// in 1,000 is named GAMEnnnn.EXE; one note in 50 among files and entries alike speaks of a game,
// "a fine Game 12345" (one in 1,000 of them with that number); the others read "notes 12345". Time stamps are real, a
// minute apart.
void makeCatalog(const QString &path, int files)
{
    auto catalog = Catalog::create(path);
    catalog->database().transaction();
    QSqlQuery disk = CatalogStatements::prepare(*catalog, QStringLiteral("INSERT INTO DISKS (DiskName) VALUES (?)"));
    QSqlQuery file = CatalogStatements::prepare(
        *catalog, QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileSize, TimeStamp, ZipInfo, FileDesc) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery entry = CatalogStatements::prepare(
        *catalog, QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemDate, ItemTime, ItemComments) "
                                 "VALUES (?, ?, ?, ?, ?)"));
    const QDateTime start(QDate(1994, 3, 1), QTime(9, 0));
    QList<qint64> archives;
    qint64 diskId = 0;
    for (int i = 0; i < files; ++i) {
        if (i % filesPerDisk == 0) {
            disk.bindValue(0, QStringLiteral("Disk %1").arg(i / filesPerDisk));
            CatalogStatements::execute(disk);
            diskId = disk.lastInsertId().toLongLong();
        }
        const bool archive = i % entriesPerArchive == 0;
        file.bindValue(0, diskId);
        file.bindValue(1, i % 1000 == 7
                              ? QStringLiteral("GAME%1.EXE").arg(i / 1000)
                              : QStringLiteral("F%1.%2").arg(i, 7, 10, QLatin1Char('0')).arg(archive ? "ZIP" : "TXT"));
        file.bindValue(2, QStringLiteral("A:\\"));
        file.bindValue(3, i * 37 % 100000);
        file.bindValue(4, start.addSecs(i * 60LL).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        file.bindValue(5, archive ? 1 : 0);
        file.bindValue(6, i % 50 == 0 ? QStringLiteral("a fine Game %1").arg(gameNumber(i))
                                      : QStringLiteral("notes %1").arg(i));
        CatalogStatements::execute(file);
        if (archive) {
            archives.append(file.lastInsertId().toLongLong());
        }
    }
    for (int i = 0; i < files; ++i) {
        entry.bindValue(0, archives.at((i / entriesPerArchive) % archives.size()));
        entry.bindValue(1, i % 1000 == 3 ? QStringLiteral("game%1.exe").arg(i / 1000)
                                         : QStringLiteral("e%1.dat").arg(i, 7, 10, QLatin1Char('0')));
        const QDateTime stamp = start.addSecs(i * 90LL);
        entry.bindValue(2, stamp.toString(QStringLiteral("MM-dd-yy")));
        entry.bindValue(3, stamp.toString(QStringLiteral("HH:mm")));
        entry.bindValue(4, i % 50 == 1 ? QStringLiteral("the GAME %1").arg(gameNumber(i))
                                       : QStringLiteral("data %1").arg(i));
        CatalogStatements::execute(entry);
    }
    catalog->database().commit();
}

// The same catalog without the search index: what a catalog of these rows cost before.
qint64 sizeWithoutIndex(const QString &path, const QString &copy)
{
    QFile::copy(path, copy);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(copy);
        db.open();
        QSqlQuery query(db);
        for (const char *table : {"SearchFileNames", "SearchFileNotes", "SearchEntryNames", "SearchEntryNotes"}) {
            query.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        }
        query.exec(QStringLiteral("VACUUM"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return QFileInfo(copy).size();
}

// A search that finds nothing tells nobody here.
class NoMessages final : public MessageBox
{
public:
    Answer show(const QString &, int, const QString &) override { return Ok; }
};

// The process's peak resident memory in MiB since the last reset.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// voldex-cli listing the disks of the catalog: its time, and its peak memory in MiB.
std::pair<double, double> startUp(const QString &catalog)
{
    double peak = 0;
    const double ms = Bench::medianMs(rounds, [&] {
        QProcess cli;
        cli.start(QStringLiteral(VOLDEX_CLI), {QStringLiteral("disks"), QStringLiteral("--catalog"), catalog});
        cli.waitForFinished(-1);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        peak = double(usage.ru_maxrss) / 1024.0;
    });
    return {ms, peak};
}

QString sizeName(int files)
{
    return files >= 1000000 ? QStringLiteral("%1M").arg(files / 1000000) : QStringLiteral("%1k").arg(files / 1000);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int largest = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir folder;
    SearchResultModel model;
    QListView list;
    list.setUniformItemSizes(true);
    list.setModel(&model);
    list.resize(440, 320);
    list.show();
    NoMessages messages;

    bool met = true;
    QList<int> sizes;
    for (const int size : {10000, 100000, 1000000}) {
        if (size < largest) {
            sizes.append(size);
        }
    }
    sizes.append(largest);
    for (const int size : sizes) {
        const QString at = sizeName(size) + QStringLiteral(" files + entries: ");
        const QString path = folder.filePath(QStringLiteral("catalog-%1.mdb").arg(size));
        makeCatalog(path, size);
        const auto catalog = Catalog::open(path);

        const struct
        {
            const char *label;
            SearchRequest request;
            double targetMs;
        } whole[] = {
            {"search name GAME*.EXE", {QStringLiteral("GAME*.EXE"), SearchField::Name}, 5},
            {"search note game", {QStringLiteral("game"), SearchField::Description}, 50},
            {"search note 'game 12345'", {QStringLiteral("game 12345"), SearchField::Description}, 5},
        };
        for (const auto &search : whole) {
            qsizetype hits = 0;
            const double ms = Bench::medianMs(rounds, [&] { hits = findHits(*catalog, search.request).size(); });
            met &= Bench::printAbsolute(at + QLatin1String(search.label) + QStringLiteral(" (%1 hits)").arg(hits), ms,
                                        search.targetMs);
        }

        // The results window's way: the first hits, their lines shown, then the rest read and shown.
        QList<double> first;
        QList<double> all;
        double peak = 0;
        qsizetype hits = 0;
        for (int round = 0; round < rounds; ++round) {
            model.clear();
            resetPeak();
            QElapsedTimer timer;
            timer.start();
            SearchRun run = runSearch(*catalog, {QStringLiteral("*"), SearchField::Name}, messages, [](SoundEvent) {});
            model.setHits(std::move(run.hits), std::move(run.rest));
            list.viewport()->repaint();
            first.append(double(timer.nsecsElapsed()) / 1e6);
            model.readAll();
            list.viewport()->repaint();
            all.append(double(timer.nsecsElapsed()) / 1e6);
            hits = model.rowCount();
            peak = std::max(peak, peakMiB());
        }
        std::sort(first.begin(), first.end());
        std::sort(all.begin(), all.end());
        const QString every = at + QStringLiteral("search name * (%1 hits) ").arg(hits);
        met &= Bench::printAbsolute(every + QStringLiteral("first lines shown"), first.at(rounds / 2), 100);
        met &= Bench::printAbsolute(every + QStringLiteral("all shown"), all.at(rounds / 2), 1000);
        met &= Bench::printLimit(every + QStringLiteral("peak memory"), QStringLiteral("mib"), peak, 300);
        model.clear();

        const double withIndex = double(QFileInfo(path).size());
        const double without = double(sizeWithoutIndex(path, path + QStringLiteral(".plain")));
        met &= Bench::printFigure(at + QStringLiteral("catalog size with the search index"), QStringLiteral("mib"),
                                  withIndex / 1048576.0, without / 1048576.0, 1.6);
        QFile::remove(path + QStringLiteral(".plain"));

        if (size == largest) {
            const QString empty = folder.filePath(QStringLiteral("empty.mdb"));
            Catalog::create(empty);
            const auto [emptyMs, emptyPeak] = startUp(empty);
            const auto [fullMs, fullPeak] = startUp(path);
            met &= Bench::printRatio(at + QStringLiteral("start-up of voldex-cli (disks) vs an empty catalog"), fullMs,
                                     emptyMs, 1.3);
            met &= Bench::printLimit(at + QStringLiteral("start-up peak memory"), QStringLiteral("mib"),
                                     std::max(fullPeak, emptyPeak), 150);
        }
    }
    return met ? 0 : 1;
}
