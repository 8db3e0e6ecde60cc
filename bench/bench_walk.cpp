// The logging flows against what the medium itself costs, each pair measured in the same run:
//
//   - adding 20,000 and 100,000 files in 200 first-level folders, as the add command does, against
//     a plain listing of the same tree (readdir and stat of every entry);
//   - adding a full 1.44 MB FAT12 diskette image of 2,660 files (built with mkfs.fat and mtools),
//     read in-process, against listing every folder of the image;
//   - the update of the unchanged 20,000-file medium (its confirmation lists and its transaction)
//     against its own add;
//   - repair and compact of a catalog of 1,000,000 files (and their archive entries, as the search
//     benchmark makes it) against VACUUM of the same file.
//
//   bench_walk [rounds] [add|image|compact]     default 5 rounds, every part
//
// Making the 1M-file catalog takes minutes: with VOLDEX_BENCH_CATALOG naming a file, the compaction
// part reads its catalog from there, and makes it there first (kept afterwards) when it is absent.
// Each figure prints one line "bench: <work> voldex_ms=.. baseline_ms=.. ratio=.. target=.. ok|MISSED"
// with the medians over the rounds. Each folder add is followed by "floor:" lines: the engine alone
// inserting the same rows into the table alone, with each of its indexes, with all four, with the
// search index, and into the whole catalog (in statements of many rows as the walk writes them,
// and one row a statement). The trees, images and catalogs live in a temporary folder.

#include "benchcatalog.h"
#include "benchline.h"
#include "benchmedia.h"
#include "benchmessages.h"

#include "catalog/catalog.h"
#include "catalog/compaction.h"
#include "catalog/enginehandle.h"
#include "catalog/files.h"
#include "catalog/searchindex.h"
#include "logging/adddiskflow.h"
#include "logging/diskupdate.h"
#include "logging/loggingcontext.h"
#include "media/images/diskimage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using BenchMedia::baseTime;
using BenchMedia::Drive;
using BenchMedia::makeTree;

// The plain listing of a tree: readdir and stat of every entry of the root and of its folders.
qint64 listTree(const QByteArray &folder, int depth)
{
    DIR *dir = opendir(folder.constData());
    if (!dir) {
        qFatal("cannot list %s", folder.constData());
    }
    qint64 files = 0;
    while (const dirent *item = readdir(dir)) {
        if (item->d_name[0] == '.') {
            continue;
        }
        struct stat info
        {};
        if (fstatat(dirfd(dir), item->d_name, &info, 0) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (depth == 0) {
                files += listTree(folder + '/' + item->d_name, 1);
            }
        } else {
            ++files;
        }
    }
    closedir(dir);
    return files;
}

// Every entry of every first-level folder of the medium and of its root, counted.
qint64 listMedium(Medium &medium)
{
    qint64 files = 0;
    for (const MediumEntry &entry : medium.list(QString())) {
        if (entry.folder) {
            files += medium.list(entry.name).size();
        } else {
            ++files;
        }
    }
    return files;
}

qint64 addTo(Catalog &catalog, Drive &drive, PrintedMessages &messages, qint64 expected)
{
    LoggingContext context{catalog, *drive.drives, messages, [](SoundEvent) {}};
    const std::optional<AddedDisk> added = addDiskToCatalog(context, QStringLiteral("bench"), false);
    if (!added) {
        qFatal("the add failed");
    }
    if (countFiles(catalog) != expected) {
        qFatal("the catalog holds %lld of %lld files", countFiles(catalog), expected);
    }
    return added->ID;
}

// The time of adding the drive's medium to a new catalog, made before the clock starts and
// removed afterwards.
double timeAddOnce(const QString &work, Drive &drive, PrintedMessages &messages, qint64 files)
{
    const QString path = work + QStringLiteral("/add.mdb");
    double time = 0;
    {
        const std::unique_ptr<Catalog> catalog = Catalog::create(path);
        time = Bench::medianMs(1, [&] { addTo(*catalog, drive, messages, files); });
    }
    QFile::remove(path);
    return time;
}

// The median time of adding the drive's medium to a new catalog.
double timeAdd(const QString &work, Drive &drive, PrintedMessages &messages, qint64 files, int rounds)
{
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        times.append(timeAddOnce(work, drive, messages, files));
    }
    return Bench::median(times);
}

// The rows of the files of makeTree's tree in the order the walk meets them: the folders from the
// last in name order to the first, each folder's files in name order. As the engine takes them.
struct FloorRow
{
    QByteArray filePath;
    QByteArray fileName;
    qint64 size = 0;
    QByteArray stamp;
};

QList<FloorRow> walkOrderRows(int files, int folders, qsizetype largest)
{
    QList<FloorRow> rows;
    rows.reserve(files);
    for (int folder = folders - 1; folder >= 0; --folder) {
        const QByteArray filePath = QStringLiteral("A:\\DIR%1\\").arg(folder, 3, 10, QLatin1Char('0')).toUtf8();
        for (int file = folder; file < files; file += folders) {
            rows.append({filePath, QStringLiteral("F%1.TXT").arg(file, 6, 10, QLatin1Char('0')).toUtf8(),
                         1 + file % largest,
                         fileTimeStamp(QDateTime::fromSecsSinceEpoch(baseTime + time_t(file) * 2)).toUtf8()});
        }
    }
    return rows;
}

void engineRun(sqlite3 *engine, const QString &statement)
{
    if (sqlite3_exec(engine, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        qFatal("%s: %s", qPrintable(statement), sqlite3_errmsg(engine));
    }
}

sqlite3_stmt *enginePrepare(sqlite3 *engine, const QString &statement)
{
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(engine, statement.toUtf8().constData(), -1, &prepared, nullptr) != SQLITE_OK) {
        qFatal("%s: %s", qPrintable(statement), sqlite3_errmsg(engine));
    }
    return prepared;
}

void engineStep(sqlite3 *engine, sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE) {
        qFatal("%s", sqlite3_errmsg(engine));
    }
    sqlite3_reset(statement);
}

// The search index of the rows of the new catalog, by the range of their identities as the add's
// batch indexes its new rows (a range the engine reads in the order of the rows, which the index
// takes in one run).
void indexNewRows(sqlite3 *engine, const SearchIndex::Part &part, qint64 rows)
{
    sqlite3_stmt *index = enginePrepare(
        engine,
        QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %2 FROM Files WHERE %3 > ? AND %3 <= ? AND %2 <> ''")
            .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.identity)));
    sqlite3_bind_int64(index, 1, 0);
    sqlite3_bind_int64(index, 2, rows);
    engineStep(engine, index);
    sqlite3_finalize(index);
}

// What a piece of the floor keeps of a new catalog's Files: the indexes named, and the search
// index of the names and notes or not.
struct FloorPiece
{
    QString work;
    QStringList indexes;
    bool searchIndex = false;
    // The rows each insert statement takes, as the walk hands them to the catalog (the rest of a
    // run one by one).
    qsizetype rowsPerStatement = CatalogStatements::RowsInsert::fileRowsAtOnce;
    // The rows inserted in name order with their FileIDs given in walk order, as the walk of a
    // catalog file writes them; otherwise in walk order, numbered by the engine.
    bool nameOrder = false;
};

const QStringList &filesIndexes()
{
    static const QStringList all = {QStringLiteral("FilesByDiskPathName"), QStringLiteral("FilesByDiskName"),
                                    QStringLiteral("FilesByDiskSize"), QStringLiteral("FilesByNameSize")};
    return all;
}

// The floor of an add, or of a piece of it: the rows, made up front, inserted by the engine alone
// (bound through its own calls, as many rows a statement as the piece says) into a new catalog
// that keeps only what the piece names, in one transaction, the search index of the new rows made at its end as the
// add's batch makes it, the commit included.
double timeEngineInserts(const QString &work, const QList<FloorRow> &rows, const FloorPiece &piece, int rounds)
{
    // The rows' places in the walk, in name order.
    QList<qsizetype> byName(rows.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&rows](qsizetype left, qsizetype right) {
        return rows.at(left).fileName < rows.at(right).fileName;
    });
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        const QString path = work + QStringLiteral("/floor%1.mdb").arg(round);
        {
            const std::unique_ptr<Catalog> catalog = Catalog::create(path);
            sqlite3 *engine = engineOf(*catalog);
            for (const QString &index : filesIndexes()) {
                if (!piece.indexes.contains(index)) {
                    engineRun(engine, QStringLiteral("DROP INDEX ") + index);
                }
            }
            // The batch indexes the new rows at its end, without the insert trigger.
            engineRun(engine, QStringLiteral("DROP TRIGGER FilesSearchInsert"));
            const QList<const SearchIndex::Part *> searchParts = {&SearchIndex::fileNames(), &SearchIndex::fileNotes()};
            if (!piece.searchIndex) {
                engineRun(engine, QStringLiteral("DROP TRIGGER FilesSearchDelete"));
                for (const SearchIndex::Part *part : searchParts) {
                    engineRun(engine, QStringLiteral("DROP TRIGGER %1Update").arg(QLatin1String(part->table)));
                    engineRun(engine, QStringLiteral("DROP TABLE %1").arg(QLatin1String(part->table)));
                }
            }
            engineRun(engine, QStringLiteral("PRAGMA cache_size = -65536"));
            // The statements of rowsPerStatement rows and of one, failing where they fail as the walk's do
            // (no journal of their own).
            const QString id = piece.nameOrder ? QStringLiteral("FileID, ") : QString();
            const QString idMark = piece.nameOrder ? QStringLiteral("?, ") : QString();
            const auto prepareInsert = [&](qsizetype rows) {
                return enginePrepare(
                    engine,
                    QStringLiteral("INSERT OR FAIL INTO Files (") + id +
                        QStringLiteral("ID, FilePath, FileName, FileSize, "
                                       "TimeStamp, FoundOnUpdate, ZipInfo, FileDesc) VALUES ") +
                        QStringList(rows, QStringLiteral("(") + idMark + QStringLiteral("1, ?, ?, ?, ?, 1, 0, '')"))
                            .join(QLatin1Char(',')));
            };
            const int columns = piece.nameOrder ? 5 : 4;
            sqlite3_stmt *const inserts[] = {prepareInsert(piece.rowsPerStatement), prepareInsert(1)};
            times.append(Bench::medianMs(1, [&] {
                engineRun(engine, QStringLiteral("BEGIN"));
                for (qsizetype first = 0; first < rows.size();) {
                    const bool whole = rows.size() - first >= piece.rowsPerStatement;
                    sqlite3_stmt *insert = inserts[whole ? 0 : 1];
                    const qsizetype count = whole ? piece.rowsPerStatement : 1;
                    for (qsizetype at = 0; at < count; ++at) {
                        const qsizetype walked = piece.nameOrder ? byName.at(first + at) : first + at;
                        const FloorRow &row = rows.at(walked);
                        int column = int(at) * columns;
                        if (piece.nameOrder) {
                            sqlite3_bind_int64(insert, ++column, walked + 1);
                        }
                        sqlite3_bind_text(insert, column + 1, row.filePath.constData(), int(row.filePath.size()),
                                          SQLITE_STATIC);
                        sqlite3_bind_text(insert, column + 2, row.fileName.constData(), int(row.fileName.size()),
                                          SQLITE_STATIC);
                        sqlite3_bind_int64(insert, column + 3, row.size);
                        sqlite3_bind_text(insert, column + 4, row.stamp.constData(), int(row.stamp.size()),
                                          SQLITE_STATIC);
                    }
                    engineStep(engine, insert);
                    first += count;
                }
                if (piece.searchIndex) {
                    for (const SearchIndex::Part *part : searchParts) {
                        indexNewRows(engine, *part, rows.size());
                    }
                }
                engineRun(engine, QStringLiteral("COMMIT"));
            }));
            for (sqlite3_stmt *insert : inserts) {
                sqlite3_finalize(insert);
            }
        }
        QFile::remove(path);
    }
    std::sort(times.begin(), times.end());
    return times.at(rounds / 2);
}

// The floor of the add of the tree, and piece by piece what each b-tree of it costs.
void printFloors(const QString &work, int files, double listing, int rounds)
{
    const QList<FloorRow> rows = walkOrderRows(files, 200, 4096);
    QList<FloorPiece> pieces = {{QStringLiteral("the table alone"), {}, false}};
    for (const QString &index : filesIndexes()) {
        pieces.append({QStringLiteral("the table and ") + index, {index}, false});
    }
    pieces.append({QStringLiteral("the table and its four indexes"), filesIndexes(), false});
    pieces.append({QStringLiteral("the table and the search index"), {}, true});
    pieces.append({QStringLiteral("the whole catalog"), filesIndexes(), true});
    pieces.append({QStringLiteral("the whole catalog, one row per statement"), filesIndexes(), true, 1});
    pieces.append({QStringLiteral("the whole catalog, in name order with FileIDs in walk order"), filesIndexes(), true,
                   CatalogStatements::RowsInsert::fileRowsAtOnce, true});
    for (const FloorPiece &piece : pieces) {
        const double floor = timeEngineInserts(work, rows, piece, rounds);
        std::printf("floor: load=%.2f the engine alone inserting the same %d rows in one transaction, %s: %.1f ms "
                    "(%.2f x the listing)\n",
                    Bench::takeFigureLoad(), files, qPrintable(piece.work), floor, floor / listing);
    }
}

void benchFolderAdd(const QString &work, PrintedMessages &messages, int files, double target, int rounds)
{
    const QString tree = work + QStringLiteral("/tree%1").arg(files);
    makeTree(tree, files, 200, 4096);
    Drive drive(work, QStringLiteral("tree%1").arg(files), tree);
    const QByteArray native = QFile::encodeName(tree);
    listTree(native, 0); // the first listing fills the file system's caches for both
    const double listing = Bench::medianMs(rounds, [&] {
        if (listTree(native, 0) != files) {
            qFatal("the listing misses files");
        }
    });
    const double adding = timeAdd(work, drive, messages, files, rounds);
    Bench::printRatio(QStringLiteral("add %1 files in 200 folders (vs readdir+stat)").arg(files), adding, listing,
                      target);
    printFloors(work, files, listing, rounds);

    if (files != 20000) {
        return;
    }
    // The update of the same medium, unchanged since its add. Each round times an update, then an
    // add into a new catalog: a machine whose load changes over the run slows both alike.
    const std::unique_ptr<Catalog> catalog = Catalog::create(work + QStringLiteral("/update.mdb"));
    const qint64 diskId = addTo(*catalog, drive, messages, files);
    LoggingContext context{*catalog, *drive.drives, messages, [](SoundEvent) {}};
    QList<double> updates;
    QList<double> adds;
    for (int round = 0; round < rounds; ++round) {
        updates.append(Bench::medianMs(1, [&] {
            const std::optional<ConfirmListNames> names = prepareUpdate(context, diskId);
            if (!names || names->current.size() != files || !names->changed.isEmpty()) {
                qFatal("the update's lists are wrong");
            }
            if (applyUpdate(context, diskId, false, true, nullptr, &*names) != UpdateOutcome::Updated) {
                qFatal("the update failed");
            }
        }));
        adds.append(timeAddOnce(work, drive, messages, files));
    }
    if (countFiles(*catalog) != files) {
        qFatal("the update lost files");
    }
    Bench::printRatio(QStringLiteral("update of the unchanged %1-file medium (vs its add)").arg(files),
                      Bench::median(updates), Bench::median(adds), 1.0);
}

void benchImageAdd(const QString &work, PrintedMessages &messages, int rounds)
{
    // 14 folders of 190 files of up to 512 bytes: with their folders' clusters, every cluster of
    // the diskette but a few is taken.
    constexpr int folders = 14;
    constexpr int files = 2660;
    const QString source = work + QStringLiteral("/imagefiles");
    makeTree(source, files, folders, 512);
    const QString image = work + QStringLiteral("/full.img");
    BenchMedia::makeFatImage(image, source);

    Drive drive(work, QStringLiteral("image"), image, openDiskImage);
    const double listing = Bench::medianMs(rounds * 4, [&] {
        const std::optional<OpenedMedium> opened = openDiskImage(image);
        if (!opened || listMedium(*opened->medium) != files) {
            qFatal("the image does not list every file");
        }
    });
    const double adding = timeAdd(work, drive, messages, files, rounds * 4);
    Bench::printRatio(QStringLiteral("add a full 1.44 MB FAT12 image of %1 files (vs listing it)").arg(files), adding,
                      listing, 5.0);

    // The same diskette's dumps against the raw image's add. A dump decoded is kept while its
    // file holds the same bytes, so the rounds take turns with a twin that differs in a byte past
    // the disk (after Teledisk's last track, in ImageDisk's comment): each add decodes once.
    for (const auto &[type, name] : {std::pair{"imd", "ImageDisk"}, std::pair{"tele", "Teledisk"}}) {
        const QString dump = work + QStringLiteral("/full.") + QLatin1String(type);
        tool(QStringLiteral("dsktrans"), {QStringLiteral("-itype"), QStringLiteral("raw"), QStringLiteral("-otype"),
                                          QLatin1String(type), image, dump});
        const QString twin = dump + QStringLiteral(".twin");
        QFile original(dump);
        QFile copy(twin);
        if (!original.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
            qFatal("cannot copy %s", qPrintable(dump));
        }
        QByteArray bytes = original.readAll();
        if (QLatin1String(type) == QLatin1String("imd")) {
            bytes[bytes.indexOf('\x1A') - 3] ^= 1; // a digit of the time in the comment
        } else {
            bytes.append('\0');
        }
        copy.write(bytes);
        copy.close();
        Drive dumps[2]{{work, QStringLiteral("dump"), dump, openDiskImage},
                       {work, QStringLiteral("twin"), twin, openDiskImage}};
        QList<double> times;
        for (int round = 0; round < rounds * 4; ++round) {
            times.append(timeAddOnce(work, dumps[round % 2], messages, files));
        }
        Bench::printRatio(QStringLiteral("add the same image as a %1 dump (vs the raw image)").arg(QLatin1String(name)),
                          Bench::median(times), adding, 1.5);
    }
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        qFatal("cannot copy %s", qPrintable(from));
    }
}

void benchCompaction(const QString &work, int rounds)
{
    const QString kept = qEnvironmentVariable("VOLDEX_BENCH_CATALOG");
    const QString original = kept.isEmpty() ? work + QStringLiteral("/large.mdb") : kept;
    if (kept.isEmpty() || !QFile::exists(original)) {
        makeBenchCatalog(original, 1000000);
    }
    const QString catalog = work + QStringLiteral("/compacted.mdb");
    const QString temporary = work + QStringLiteral("/compacted.tmp");
    QList<double> vacuum;
    QList<double> compaction;
    for (int round = 0; round < rounds; ++round) {
        copyFile(original, catalog);
        vacuum.append(Bench::medianMs(1, [&] {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vacuum"));
            db.setDatabaseName(catalog);
            if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("VACUUM"))) {
                qFatal("VACUUM failed");
            }
            db.close();
        }));
        QSqlDatabase::removeDatabase(QStringLiteral("vacuum"));
        copyFile(original, catalog);
        compaction.append(Bench::medianMs(1, [&] {
            const CompactOutcome outcome = repairAndCompact(catalog, temporary, [](const QString &) {});
            if (!outcome.compacted) {
                qFatal("repair and compact failed: %s", qPrintable(outcome.failure));
            }
        }));
    }
    std::sort(vacuum.begin(), vacuum.end());
    std::sort(compaction.begin(), compaction.end());
    Bench::printRatio(QStringLiteral("repair and compact, 1M-file catalog (vs VACUUM)"), compaction.at(rounds / 2),
                      vacuum.at(rounds / 2), 1.0);
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::readTimeZoneOnce();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds = Bench::roundsArgument(arguments, "bench_walk [rounds]");
    // A second argument runs one part alone: add, image or compact.
    const QString part = arguments.size() > 2 ? arguments.at(2) : QString();
    const auto runs = [&part](const char *name) { return part.isEmpty() || part == QLatin1String(name); };
    QTemporaryDir work;
    PrintedMessages messages;
    if (runs("add")) {
        benchFolderAdd(work.path(), messages, 20000, 2.0, rounds);
        benchFolderAdd(work.path(), messages, 100000, 2.0, std::max(1, rounds / 2 | 1));
    }
    if (runs("image")) {
        benchImageAdd(work.path(), messages, rounds);
    }
    if (runs("compact")) {
        benchCompaction(work.path(), std::max(1, rounds / 2 | 1));
    }
    return 0;
}
