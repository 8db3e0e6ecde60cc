// Searches of a catalog of files and as many archive entries, at 10,000, 100,000 and 1,000,000
// files (the largest given on the command line), each figure one "bench:" line:
//   - name GAME*.EXE (2,000 hits at the full size), note "game" (40,000), note "game 12345" (a
//     handful): the whole search, against absolute targets;
//   - name "*" (every row): the first lines shown, all of them shown, and the peak memory;
//   - the catalog's size with its search index against the same catalog without it;
//   - the start-up of the program, its main window opening the catalog until the disk grid is
//     filled, against the same with an empty catalog, and its peak memory.
//
//   bench_search [files [folder]]     default 1000000 files, a temporary folder
//
// Exits non-zero when a figure misses its target. The catalogs live in the folder; one found
// there from an earlier run is searched again as it is, so that a profile of the searches need
// not wait for the catalog to be made.

#include "benchcatalog.h"
#include "benchline.h"
#include "catalog/catalog.h"
#include "platform/messagebox.h"
#include "search/catalogsearch.h"
#include "search/searchresultmodel.h"
#include "search/searchrun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>

namespace {

constexpr int rounds = 5;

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

// The main window opening the catalog until its disk grid is filled, in a process of its own
// (startup_window): its time in milliseconds. Its own peak memory in MiB, which it reads before it
// ends, raises peak.
double startUp(const QString &home, const QString &catalog, qsizetype disks, double &peak)
{
    Bench::figureBegins();
    QElapsedTimer timer;
    timer.start();
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(VOLDEX_STARTUP_WINDOW), {home, catalog});
    window.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QList<QByteArray> shown = window.readAllStandardOutput().trimmed().split(' ');
    if (window.exitCode() != 0 || shown.size() != 2 || shown.at(0).toLongLong() != disks) {
        qFatal("the main window did not show the %lld disks of %s", static_cast<long long>(disks), qPrintable(catalog));
    }
    peak = std::max(peak, shown.at(1).toDouble());
    return ms;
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
    QTemporaryDir temporary;
    const QDir folder(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    SearchResultModel model;
    // As the results window shows them: a grid whose rows' details are read as they are shown.
    QTableView list;
    list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
        if (!QFileInfo::exists(path)) {
            makeBenchCatalog(path, size);
            // Making the catalog here left its memory in this process's heap (its writing
            // connection's page cache alone is 64 MiB): given back, the peaks below are the
            // searches' own, as in a program that opened the catalog.
            malloc_trim(0);
        }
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
            const double ms = Bench::medianMs(Bench::roundsForAbsolute(rounds),
                                              [&] { hits = findHits(*catalog, search.request).size(); });
            met &= Bench::printAbsolute(at + QLatin1String(search.label) + QStringLiteral(" (%1 hits)").arg(hits), ms,
                                        search.targetMs);
        }

        // The results window's way: the first hits, their lines shown, then the rest read and shown.
        QList<double> first;
        QList<double> all;
        double peak = 0;
        qsizetype hits = 0;
        Bench::figureBegins();
        for (int round = 0; round < Bench::roundsForAbsolute(rounds); ++round) {
            model.clear();
            Bench::resetPeak();
            QElapsedTimer timer;
            timer.start();
            SearchRun run = runSearch(*catalog, {QStringLiteral("*"), SearchField::Name}, messages, [](SoundEvent) {});
            model.setHits(std::move(run.hits), std::move(run.rest), catalog.get());
            list.viewport()->repaint();
            first.append(double(timer.nsecsElapsed()) / 1e6);
            model.readAll();
            list.viewport()->repaint();
            all.append(double(timer.nsecsElapsed()) / 1e6);
            hits = model.rowCount();
            peak = std::max(peak, Bench::peakMiB());
        }
        const QString every = at + QStringLiteral("search name * (%1 hits) ").arg(hits);
        met &= Bench::printAbsolute(every + QStringLiteral("first lines shown"), Bench::median(first), 100);
        met &= Bench::printAbsolute(every + QStringLiteral("all shown"), Bench::median(all), 1000);
        met &= Bench::printLimit(every + QStringLiteral("peak memory"), QStringLiteral("mib"), peak, 300);
        // A click on the Size heading: every hit's details read, a few thousand at a time, then ordered;
        // a fifth of a second for 40,000 hits.
        QElapsedTimer sorting;
        sorting.start();
        model.sort(SearchResultModel::Size);
        list.viewport()->repaint();
        met &= Bench::printAbsolute(every + QStringLiteral("sorted by size"), double(sorting.nsecsElapsed()) / 1e6,
                                    double(hits) / 200);
        model.clear();

        const double withIndex = double(QFileInfo(path).size());
        const double without = double(sizeWithoutIndex(path, path + QStringLiteral(".plain")));
        met &= Bench::printFigure(at + QStringLiteral("catalog size with the search index"), QStringLiteral("mib"),
                                  withIndex / 1048576.0, without / 1048576.0, 1.6);
        QFile::remove(path + QStringLiteral(".plain"));

        if (size == largest) {
            const QString empty = folder.filePath(QStringLiteral("empty.mdb"));
            if (!QFileInfo::exists(empty)) {
                Catalog::create(empty);
            }
            const QString home = temporary.filePath(QStringLiteral("home"));
            QDir().mkpath(home);
            // The two in turn, so that a machine busier for a while slows both alike.
            QList<double> emptyMs;
            QList<double> fullMs;
            double peak = 0;
            for (int round = 0; round < 2 * rounds - 1; ++round) {
                emptyMs.append(startUp(home, empty, 0, peak));
                fullMs.append(
                    startUp(home, path, (size + BenchCatalog::filesPerDisk - 1) / BenchCatalog::filesPerDisk, peak));
            }
            met &= Bench::printRatio(at + QStringLiteral("start-up of the main window vs an empty catalog"),
                                     Bench::median(fullMs), Bench::median(emptyMs), 1.3);
            met &= Bench::printLimit(at + QStringLiteral("start-up peak memory"), QStringLiteral("mib"), peak, 150);
        }
    }
    return met ? 0 : 1;
}
