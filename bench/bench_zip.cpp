// The logging of archives' entries against libzip listing the same archives, both in the same run:
//
//   - one archive of 65,535 entries on a medium of its own;
//   - 1,000 archives of 10 entries each on one medium.
//
// Voldex's figure is the add with "log the archives' entries" on, the walk of the medium
// included; libzip's is opening every archive and asking for every entry's stat. The archives are
// written by libzip itself, each entry a few stored bytes with its own time stamp.
//
//   bench_zip [rounds]     default 5
//
// Each figure prints one line "bench: <work> voldex_ms=.. baseline_ms=.. ratio=.. target=.. ok|MISSED"
// with the medians over the rounds. The media and catalogs live in a temporary folder.

#include "benchline.h"
#include "benchmessages.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/searchindex.h"
#include "catalog/statements.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "media/systemdrives.h"
#include "platform/privateprofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr time_t baseTime = 946728000; // 2000-01-01 12:00 UTC

// An archive of entries stored entries GAMES/Fnnnnn.DAT, each of a few bytes of its own.
void writeArchive(const QString &path, int entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        qFatal("cannot make %s", qPrintable(path));
    }
    // libzip reads the sources' data at zip_close: they stay until then.
    QList<QByteArray> data;
    data.reserve(entries);
    for (int entry = 0; entry < entries; ++entry) {
        data.append(QByteArray::number(entry) + QByteArray(entry % 7, 'x'));
        zip_source_t *source = zip_source_buffer(archive, data.last().constData(), zip_uint64_t(data.last().size()), 0);
        const QByteArray name = QStringLiteral("GAMES/F%1.DAT").arg(entry, 5, 10, QLatin1Char('0')).toLatin1();
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            qFatal("cannot add an entry: %s", zip_strerror(archive));
        }
        zip_file_set_mtime(archive, zip_uint64_t(index), baseTime + time_t(entry) * 2, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        qFatal("cannot write %s: %s", qPrintable(path), zip_strerror(archive));
    }
}

// libzip's listing: every archive opened, every entry's stat read. Returns the entries listed.
qint64 listWithLibzip(const QList<QByteArray> &archives)
{
    qint64 listed = 0;
    for (const QByteArray &path : archives) {
        int error = 0;
        zip_t *archive = zip_open(path.constData(), ZIP_RDONLY, &error);
        if (!archive) {
            qFatal("libzip cannot open %s", path.constData());
        }
        const zip_int64_t entries = zip_get_num_entries(archive, 0);
        for (zip_int64_t entry = 0; entry < entries; ++entry) {
            zip_stat_t stat;
            if (zip_stat_index(archive, zip_uint64_t(entry), 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME)) {
                ++listed;
            }
        }
        zip_discard(archive);
    }
    return listed;
}

// The median over the rounds of work on a new catalog, made before the clock starts and removed
// after each round.
template <typename Work>
double medianOnNewCatalog(const QString &work, int rounds, const Work &onCatalog)
{
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        const QString path = work + QStringLiteral("/round%1.mdb").arg(round);
        {
            const std::unique_ptr<Catalog> catalog = Catalog::create(path);
            times.append(onCatalog(*catalog));
        }
        QFile::remove(path);
    }
    std::sort(times.begin(), times.end());
    return times.at(rounds / 2);
}

// The median time of adding the folder as drive A:, its archives' entries logged.
double timeAdd(const QString &work, const QString &medium, PrintedMessages &messages, qint64 entries, int rounds)
{
    const QString settings = work + QStringLiteral("/bench.ini");
    PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), medium);
    SystemDrives drives(settings);
    return medianOnNewCatalog(work, rounds, [&](Catalog &catalog) {
        LoggingContext context{catalog, drives, messages, [](SoundEvent) {}};
        const double ms = Bench::medianMs(1, [&] {
            if (!addDiskToCatalog(context, QStringLiteral("bench"), true)) {
                qFatal("the add failed");
            }
        });
        if (countZipEntries(catalog) != entries) {
            qFatal("the catalog holds %lld of %lld entries", countZipEntries(catalog), entries);
        }
        return ms;
    });
}

// The floor of the logging: the rows of the entries, made up front, inserted by the engine alone
// (the catalog's indexes and search index included) through one prepared statement, in one
// batch with its commit, as the walk writes them.
double timeEngineInserts(const QString &work, qint64 entries, int rounds)
{
    QStringList names;
    for (qint64 entry = 0; entry < entries; ++entry) {
        names.append(QStringLiteral("f%1.dat").arg(entry, 5, 10, QLatin1Char('0')));
    }
    return medianOnNewCatalog(work, rounds, [&](Catalog &catalog) {
        QSqlQuery insert = CatalogStatements::prepare(
            catalog, QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemDate, ItemTime, ItemCompressed, "
                                    "ItemUncompressed, ItemMethod, ItemCRC, ItemComments, FoundOnUpdate) "
                                    "VALUES (1, ?, '01/01/00', '12:00:00', ?, ?, 'None', ?, '', 1)"));
        return Bench::medianMs(1, [&] {
            SearchIndex::InsertBatch batch(catalog);
            for (qint64 entry = 0; entry < entries; ++entry) {
                insert.bindValue(0, names.at(entry));
                insert.bindValue(1, entry % 7);
                insert.bindValue(2, entry % 7);
                insert.bindValue(3, entry);
                CatalogStatements::execute(insert);
            }
            batch.commit();
        });
    });
}

void benchArchives(const QString &work, PrintedMessages &messages, int archives, int entries, int rounds)
{
    const QString medium = work + QStringLiteral("/medium%1x%2").arg(archives).arg(entries);
    QDir().mkpath(medium + QStringLiteral("/ZIPS"));
    QList<QByteArray> paths;
    for (int archive = 0; archive < archives; ++archive) {
        const QString path = archives == 1
                                 ? medium + QStringLiteral("/BIG.ZIP")
                                 : medium + QStringLiteral("/ZIPS/A%1.ZIP").arg(archive, 4, 10, QLatin1Char('0'));
        writeArchive(path, entries);
        paths.append(QFile::encodeName(path));
    }
    const qint64 total = qint64(archives) * entries;
    listWithLibzip(paths); // the first listing fills the file system's caches for both
    const double listing = Bench::medianMs(rounds, [&] {
        if (listWithLibzip(paths) != total) {
            qFatal("libzip misses entries");
        }
    });
    const double adding = timeAdd(work, medium, messages, total, rounds);
    const QString figure = archives == 1
                               ? QStringLiteral("ZIP logging, one archive of %1 entries").arg(entries)
                               : QStringLiteral("ZIP logging, %1 archives of %2 entries").arg(archives).arg(entries);
    Bench::printRatio(figure + QStringLiteral(" (vs libzip listing every entry's stat)"), adding, listing, 1.5);
    const double floor = timeEngineInserts(work, total, rounds);
    std::printf("floor: the engine alone inserting the same %lld rows in one batch: %.1f ms (%.2f x libzip)\n",
                static_cast<long long>(total), floor, floor / listing);
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::readTimeZoneOnce();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds = Bench::roundsArgument(arguments, "bench_zip [rounds]");
    QTemporaryDir work;
    PrintedMessages messages;
    benchArchives(work.path(), messages, 1, 65535, rounds);
    benchArchives(work.path(), messages, 1000, 10, rounds);
    return 0;
}
