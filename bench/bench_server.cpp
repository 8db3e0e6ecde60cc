// Each command on a catalog kept on a PostgreSQL server against the same command on the same
// catalog kept in a file, the server started by the benchmark in a temporary folder as the tests
// start theirs (tests/support/pgserver.sh), on loopback. Each figure is one "bench:" line:
//   - the copy of the file's catalog to the server (at most 30 s for a million files, as much less
//     for fewer);
//   - the duplicates (also at most 2 s and 300 MiB at a million files), the searches name GAME*.EXE,
//     note "game" and name "*", each within twice the file's time;
//   - voldex-cli's add of a folder of 20,000 files, stats and files of one disk, each within twice
//     the file's time.
//
//   bench_server [files [rounds]]     default 1000000 files of the bench catalog, 3 rounds
//
// Exits non-zero when a figure misses its target.

#include "benchcatalog.h"
#include "benchline.h"
#include "catalog/catalog.h"
#include "catalog/catalogcopy.h"
#include "search/catalogsearch.h"
#include "search/duplicates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

#include <malloc.h>

namespace {

constexpr int addedFiles = 20000;

// The server's URL, started by its script; empty when it did not start.
QString startServer(const QString &state)
{
    QProcess script;
    script.start(QStringLiteral(VOLDEX_PGSERVER), {QStringLiteral("start"), state});
    script.waitForFinished(120000);
    QFile url(state + QStringLiteral("/url"));
    if (script.exitCode() != 0 || !url.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the server did not start: %s\n", script.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(url.readAll()).trimmed();
}

void stopServer(const QString &state)
{
    QProcess::execute(QStringLiteral(VOLDEX_PGSERVER), {QStringLiteral("stop"), state});
}

// A new database of that name on the server, its URL.
QString newDatabase(const QString &serverUrl, const QString &name)
{
    QUrl address(serverUrl);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        db.setHostName(address.host());
        db.setPort(address.port());
        db.setUserName(address.userName());
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE %1").arg(name))) {
            qFatal("bench server: %s", qPrintable(db.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    address.setPath(QLatin1Char('/') + name);
    return address.toString();
}

// voldex-cli on the catalog, its output dropped; fails the benchmark when the command fails.
void runCli(const QString &home, const QString &catalog, const QStringList &arguments)
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOLDEX_HOME"), home);
    cli.setProcessEnvironment(environment);
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(VOLDEX_CLI), QStringList{QStringLiteral("--catalog"), catalog} + arguments);
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        qFatal("bench server: voldex-cli %s: %s", qPrintable(arguments.join(u' ')),
               cli.readAllStandardError().constData());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    Bench::readTimeZoneOnce();
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    if (files <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: bench_server [files [rounds]]\n");
        return 2;
    }
    const double scale = files / 1e6;
    const QString size = files == 1000000 ? QStringLiteral("1M") : QString::number(files);
    QTemporaryDir folder;
    const QString state = folder.filePath(QStringLiteral("server"));
    const QString serverUrl = startServer(state);
    if (serverUrl.isEmpty()) {
        return 1;
    }
    const auto stop = qScopeGuard([&] { stopServer(state); });
    const QString file = folder.filePath(QStringLiteral("catalog.mdb"));
    makeBenchCatalog(file, files, 10);
    const QString server = newDatabase(serverUrl, QStringLiteral("bench"));
    bool met = true;

    QElapsedTimer copyTimer;
    copyTimer.start();
    copyCatalog(file, server);
    met &= Bench::printAbsolute(QStringLiteral("copy to a server, %1 files").arg(size),
                                double(copyTimer.nsecsElapsed()) / 1e6, 30000 * scale);

    const auto onFile = Catalog::open(file);
    const auto onServer = Catalog::open(server);
    const auto timed = [&](const Catalog &catalog, auto &&work) {
        return Bench::medianMs(rounds, [&] { work(catalog); });
    };

    const auto duplicates = [](const Catalog &catalog) { findDuplicates(catalog); };
    // The server's first, so that the memory it takes is not what the file's pass left free.
    malloc_trim(0);
    Bench::resetPeak();
    const double before = Bench::peakMiB();
    const double serverDuplicates = timed(*onServer, duplicates);
    const double serverPeak = Bench::peakMiB() - before;
    const double fileDuplicates = timed(*onFile, duplicates);
    met &= Bench::printRatio(QStringLiteral("server duplicates, %1 files").arg(size), serverDuplicates, fileDuplicates,
                             2.0);
    met &= Bench::printAbsolute(QStringLiteral("server duplicates, %1 files, time").arg(size), serverDuplicates,
                                2000 * scale);
    met &= Bench::printLimit(QStringLiteral("server duplicates, %1 files, memory the pass adds").arg(size),
                             QStringLiteral("mib"), serverPeak, 300 * scale);

    const QList<std::pair<QString, SearchRequest>> searches = {
        {QStringLiteral("name GAME*.EXE"), {QStringLiteral("GAME*.EXE"), SearchField::Name}},
        {QStringLiteral("note game"), {QStringLiteral("game"), SearchField::Description}},
        {QStringLiteral("name *"), {QStringLiteral("*"), SearchField::Name}},
    };
    for (const auto &[what, request] : searches) {
        const auto search = [&request](const Catalog &catalog) { findHits(catalog, request); };
        met &= Bench::printRatio(QStringLiteral("server search %1, %2 files").arg(what, size), timed(*onServer, search),
                                 timed(*onFile, search), 2.0);
    }

    const QString home = folder.filePath(QStringLiteral("home"));
    const QString medium = folder.filePath(QStringLiteral("medium"));
    QDir().mkpath(home);
    QDir().mkpath(medium);
    for (int at = 0; at < addedFiles; ++at) {
        QFile added(medium + QStringLiteral("/F%1.DAT").arg(at, 5, 10, QLatin1Char('0')));
        added.open(QIODevice::WriteOnly);
        added.write(QByteArray::number(at));
    }
    // Each round adds a disk of its own.
    QHash<QString, int> added;
    const auto add = [&](const Catalog &catalog) {
        runCli(home, catalog.path(),
               {QStringLiteral("add"), QStringLiteral("ADDED %1").arg(++added[catalog.path()]),
                QStringLiteral("--medium"), medium});
    };
    met &= Bench::printRatio(QStringLiteral("server add of %1 files, %2 files").arg(addedFiles).arg(size),
                             timed(*onServer, add), timed(*onFile, add), 2.0);
    const auto stats = [&](const Catalog &catalog) { runCli(home, catalog.path(), {QStringLiteral("stats")}); };
    met &= Bench::printRatio(QStringLiteral("server stats, %1 files").arg(size), timed(*onServer, stats),
                             timed(*onFile, stats), 2.0);
    const auto listing = [&](const Catalog &catalog) {
        runCli(home, catalog.path(), {QStringLiteral("files"), QStringLiteral("ADDED 1")});
    };
    met &= Bench::printRatio(QStringLiteral("server files of a disk of %1, %2 files").arg(addedFiles).arg(size),
                             timed(*onServer, listing), timed(*onFile, listing), 2.0);
    return met ? 0 : 1;
}
