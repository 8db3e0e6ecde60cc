#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/compaction.h"
#include "catalog/datsets.h"
#include "catalog/maintenance.h"
#include "catalog/statements.h"
#include "platform/nativename.h"
#include "support/catalogfixtures.h"
#include "support/zipfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The names in the folder, sorted, as the file system holds them.
QList<QByteArray> nativeNames(const QByteArray &folder)
{
    // Reads the folder through the C library because QDir would decode the names, and bytes that
    // are not UTF-8 could not be compared exactly. A folder that cannot be opened gives an empty
    // list.
    QList<QByteArray> names;
    if (DIR *listing = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(listing)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0) {
                names.append(entry->d_name);
            }
        }
        ::closedir(listing);
    }
    // readdir() promises no order, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs one statement and records a test failure with the engine's text if it fails. qFail() does
// not leave the calling test, which goes on with its next line.
void execute(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
    }
}

// A disk with a note, `files` files with notes, and an archive with two entries.
void fill(Catalog &catalog, int files)
{
    // One transaction for all rows; otherwise each insert would be a transaction of its own and
    // wait for the disk, which is slow with 1500 files.
    execute(catalog.database(), QStringLiteral("BEGIN"));
    // In a new catalog this disk gets ID 1 and "Empty" gets ID 2. The repair test relies on these
    // numbers.
    const qint64 disk =
        catalog.addDisk({0, QStringLiteral("Games"), QStringLiteral("5¼"), QStringLiteral("1.2 MB"), 3, {"note"}});
    catalog.addDisk({0, QStringLiteral("Empty"), QStringLiteral("3½"), QStringLiteral("720 KB"), 700, {}});
    // The archive is a file as well, so the catalog ends up with one file more than the argument
    // asks for.
    const qint64 archive = catalog.addFile({0,
                                            disk,
                                            QStringLiteral("DOOM.ZIP"),
                                            QStringLiteral("A:\\"),
                                            90,
                                            QDateTime(QDate(1994, 3, 5), QTime(14, 7, 9)),
                                            true,
                                            true,
                                            {"wad"}});
    addZipEntry(catalog, {0, archive, QStringLiteral("DOOM.WAD"), QStringLiteral("03/05/94"),
                          QStringLiteral("14:07:09"), 40, 80, QStringLiteral("Deflated"), QStringLiteral("maps")});
    addZipEntry(catalog, {0,
                          archive,
                          QStringLiteral("README"),
                          QStringLiteral("03/05/94"),
                          QStringLiteral("14:07:10"),
                          1,
                          1,
                          QStringLiteral("None"),
                          {}});
    // The sentence is 50 characters long, so each note has 100 characters plus its number. 1500 of
    // them take well over 150,000 bytes and spread the table over many pages.
    const QString note = QStringLiteral("a note long enough to fill the pages of the table ").repeated(2);
    for (int n = 0; n < files; ++n) {
        catalog.addFile({0, disk, QStringLiteral("F%1.TXT").arg(n), QStringLiteral("A:\\DOCS\\"), n,
                         QDateTime(QDate(1995, 1, 1), QTime(0, 0)), true, false, note + QString::number(n)});
    }
    execute(catalog.database(), QStringLiteral("COMMIT"));
}

} // namespace

class TestMaintenance final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Runs before each test and each data row. Without it Catalog::create() would refuse the
    // voldex.mdb left by the one before. Only plain files at the top level are removed; subfolders
    // stay.
    void init()
    {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files)) {
            QFile::remove(path(name));
        }
    }

    void compactThenReplace_keepsEveryRowAndReclaimsSpace()
    {
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        // The copy is first written to another folder than the catalog's, so replace() has to
        // bring it across folders.
        const QString temporary = path(QStringLiteral("home/newbase.mdb"));
        QDir().mkpath(path(QStringLiteral("home")));
        {
            auto catalog = Catalog::create(catalogPath);
            fill(*catalog, 500);
            // With 500 files the pattern matches F1, F10 to F19 and F100 to F199, 111 files in
            // all. Their pages stay in the file as free space until it is compacted.
            execute(catalog->database(), QStringLiteral("DELETE FROM Files WHERE FileName LIKE 'F1%'"));
        }
        // What an interrupted run left behind is no obstacle.
        QFile stale(temporary);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("left over");
        stale.close();
        const QStringList rows = dumpRows(catalogPath);
        const qint64 sizeBefore = QFileInfo(catalogPath).size();

        Maintenance::compact(catalogPath, temporary);
        // The rows are compared twice: here in the copy, and below in the catalog once the copy
        // has taken its place.
        QCOMPARE(dumpRows(temporary), rows);
        Maintenance::replace(catalogPath, temporary);
        QCOMPARE(dumpRows(catalogPath), rows);
        QVERIFY2(QFileInfo(catalogPath).size() < sizeBefore, "no space was reclaimed");
        // The copy written beside the catalog took its place; nothing else is left there.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("voldex.mdb")});
    }

    // New catalogs have 16 KiB pages; one made with the engine's older 4 KiB opens as it is, and
    // repair and compact writes it anew in 16 KiB pages with every row.
    void pageSize_newCatalogsLarge_olderOnesConvertedByCompaction()
    {
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        const auto pageSizeOf = [](const QString &catalog) {
            return CatalogStatements::number(*Catalog::open(catalog), QStringLiteral("PRAGMA page_size"));
        };
        fill(*Catalog::create(catalogPath), 300);
        QCOMPARE(pageSizeOf(catalogPath), 16384);
        {
            auto catalog = Catalog::open(catalogPath);
            execute(catalog->database(), QStringLiteral("PRAGMA page_size = 4096"));
            execute(catalog->database(), QStringLiteral("VACUUM"));
        }
        QCOMPARE(pageSizeOf(catalogPath), 4096);
        const QStringList rows = dumpRows(catalogPath);
        const QByteArray before = hashOf(catalogPath);
        QCOMPARE(pageSizeOf(catalogPath), 4096);
        QCOMPARE(hashOf(catalogPath), before);

        const CompactOutcome outcome =
            repairAndCompact(catalogPath, path(QStringLiteral("newbase.mdb")), [](const QString &) {});
        QVERIFY2(outcome.compacted, qPrintable(outcome.failure));
        QCOMPARE(pageSizeOf(catalogPath), 16384);
        QCOMPARE(dumpRows(catalogPath), rows);
    }

    // Repair must be a no-op on a sound catalog: the same bytes afterwards, and no temporary copy
    // left.
    void repair_leavesAnIntactCatalogUntouched()
    {
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        // The catalog returned by create() lives only until the end of this statement, so the file
        // is closed before it is hashed.
        fill(*Catalog::create(catalogPath), 3);
        const QByteArray before = hashOf(catalogPath);
        Maintenance::repair(catalogPath, path(QStringLiteral("newbase.mdb")));
        QCOMPARE(hashOf(catalogPath), before);
        QVERIFY(!QFile::exists(path(QStringLiteral("newbase.mdb"))));
    }

    // The two flags choose the kind of damage, a broken page or an index at odds with its table,
    // and whether repair runs alone or as part of the full command.
    void repair_rebuildsADamagedCatalogFromTheRowsThatCanBeRead_data()
    {
        QTest::addColumn<bool>("pageDamaged");
        QTest::addColumn<bool>("compacted");
        QTest::newRow("a page, repaired") << true << false;
        QTest::newRow("a page, repaired and compacted") << true << true;
        // Every page reads well; only the full check finds an index that does not hold its rows.
        QTest::newRow("an index, repaired and compacted") << false << true;
    }

    void repair_rebuildsADamagedCatalogFromTheRowsThatCanBeRead()
    {
        QFETCH(bool, pageDamaged);
        QFETCH(bool, compacted);
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        constexpr int files = 1500;
        qint64 damagedPage = 0;
        qint64 pageSize = 0;
        QStringList before;
        {
            auto catalog = Catalog::create(catalogPath);
            fill(*catalog, files);
            execute(catalog->database(), QStringLiteral("DELETE FROM DISKS WHERE DiskName = 'Empty'"));
            DatSets::replaceSet(
                *catalog, {QStringLiteral("Set"), QStringLiteral("A set"), QStringLiteral("1"), {}},
                {{QStringLiteral("Game"), QStringLiteral("GAME.IMG"), 737280, QStringLiteral("0badf00d"), {}, {}, {}},
                 {QStringLiteral("Game"), QStringLiteral("GAME2.IMG"), 1, {}, {}, {}, QStringLiteral("baddump")}});
            before = dumpRows(*catalog);
            QSqlQuery query(catalog->database());
            QVERIFY(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
            pageSize = query.value(0).toLongLong();
            QVERIFY(query.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'Files' AND pagetype = 'leaf' "
                                              "ORDER BY pageno")));
            QList<qint64> leaves;
            while (query.next()) {
                leaves.append(query.value(0).toLongLong());
            }
            QVERIFY(leaves.size() > 10);
            damagedPage = leaves.at(leaves.size() / 2);
            if (!pageDamaged) {
                execute(catalog->database(), QStringLiteral("PRAGMA writable_schema = ON"));
                execute(catalog->database(),
                        QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX FilesByDiskSize ON Files (ID, "
                                       "FileName, FileID)' WHERE name = 'FilesByDiskSize'"));
            }
        }
        if (pageDamaged) {
            // A page of the Files table in the middle of the file becomes unreadable.
            QFile file(catalogPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((damagedPage - 1) * pageSize));
            file.write(QByteArray(16, '\xff'));
            file.close();
        }

        if (compacted) {
            QStringList progress;
            const CompactOutcome outcome =
                repairAndCompact(catalogPath, path(QStringLiteral("newbase.mdb")),
                                 [&progress](const QString &step) { progress.append(step); });
            QVERIFY2(outcome.compacted, qPrintable(outcome.failure));
            QCOMPARE(progress, QStringList({"Repairing...", "Compacting database..."}));
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("voldex.mdb")});
        } else {
            Maintenance::repair(catalogPath, path(QStringLiteral("newbase.mdb")));
        }

        QVERIFY(!QFile::exists(path(QStringLiteral("newbase.mdb"))));
        auto repaired = Catalog::open(catalogPath);
        QSqlQuery check(repaired->database());
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        verifyIndexInStep(*repaired);
        // The rebuilt catalog's index is made in one go, and merged so.
        QCOMPARE(indexSegments(*repaired), QList<int>({1, 1, 1, 1}));
        const QStringList after = dumpRows(*repaired);
        // Every row still there is the row it was; only the damaged page's rows are gone, and the
        // rows behind the damage were read too.
        for (const QString &row : after) {
            QVERIFY2(before.contains(row), qPrintable(row));
        }
        const auto kept = [&after](const QString &prefix) {
            return std::count_if(after.begin(), after.end(),
                                 [&prefix](const QString &row) { return row.startsWith(prefix); });
        };
        QCOMPARE(kept(QStringLiteral("DISKS|")), 1);
        QCOMPARE(kept(QStringLiteral("ZipInfo|")), 2);
        const qsizetype filesKept = kept(QStringLiteral("Files|"));
        QVERIFY2(pageDamaged ? filesKept < files + 1 && filesKept > files * 9 / 10 : filesKept == files + 1,
                 qPrintable(QString::number(filesKept)));
        QVERIFY(after.contains(before.filter(QStringLiteral("|F%1.TXT|").arg(files - 1)).first()));
        // The DAT set imported is kept whole.
        const QList<DatSetRecord> sets = DatSets::sets(*repaired);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.at(0).header.name, QStringLiteral("Set"));
        const QList<DatRom> roms = DatSets::roms(*repaired, sets.at(0).SetID);
        QCOMPARE(roms.size(), 2);
        QCOMPARE(roms.at(0).crc32, QStringLiteral("0badf00d"));
        QCOMPARE(roms.at(1).status, QStringLiteral("baddump"));
        // The deleted disk's counter is not handed out again.
        QCOMPARE(repaired->addDisk({}), 3);
    }

    // The check runs in parts at once; together they find every damage the engine's whole check
    // finds, the file's own bookkeeping (its free list, each page used once) as well as rows,
    // pages and indexes.
    void isIntact_findsWhatTheWholeCheckFinds_data()
    {
        QTest::addColumn<QString>("damage");
        // An empty name means no damage. Free pages are normal after deletions and must not be
        // taken for a fault.
        QTest::newRow("none, with free pages") << "";
        QTest::newRow("a table page") << "table page";
        QTest::newRow("an index page") << "index page";
        QTest::newRow("a free-list page") << "free-list page";
        QTest::newRow("the free list forgotten, its pages used by nothing") << "free list forgotten";
        QTest::newRow("the free list holding a page in use") << "free list taking a leaf";
        QTest::newRow("an index that does not hold its rows") << "index definition";
    }

    void isIntact_findsWhatTheWholeCheckFinds()
    {
        QFETCH(QString, damage);
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        qint64 pageSize = 0;
        qint64 tableLeaf = 0;
        qint64 indexLeaf = 0;
        qint64 freeListStart = 0;
        {
            auto catalog = Catalog::create(catalogPath);
            fill(*catalog, 1500);
            // Of 1500 files this removes 611: F1, F10 to F19, F100 to F199 and F1000 to F1499. The
            // pages they leave form the free list that several cases damage.
            execute(catalog->database(), QStringLiteral("DELETE FROM Files WHERE FileName LIKE 'F1%'"));
            QSqlQuery query(catalog->database());
            QVERIFY(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
            pageSize = query.value(0).toLongLong();
            QVERIFY(query.exec(QStringLiteral("PRAGMA freelist_count")) && query.next());
            QVERIFY(query.value(0).toLongLong() > 2);
            // Finds the middle leaf of a table or index by name. It returns 0 when the query fails
            // or finds nothing, which is no valid page number and is caught by the check below.
            const auto middleLeaf = [&query](const QString &tree) {
                query.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                                             "ORDER BY pageno"));
                query.addBindValue(tree);
                QList<qint64> leaves;
                if (query.exec()) {
                    while (query.next()) {
                        leaves.append(query.value(0).toLongLong());
                    }
                }
                return leaves.isEmpty() ? 0 : leaves.at(leaves.size() / 2);
            };
            tableLeaf = middleLeaf(QStringLiteral("Files"));
            indexLeaf = middleLeaf(QStringLiteral("FilesByDiskSize"));
            QVERIFY(tableLeaf > 0 && indexLeaf > 0);
            // This damage is made through SQL while the catalog is open; the other kinds are
            // written into the closed file.
            if (damage == QLatin1String("index definition")) {
                execute(catalog->database(), QStringLiteral("PRAGMA writable_schema = ON"));
                execute(catalog->database(),
                        QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX FilesByDiskSize ON Files (ID, "
                                       "FileName, FileID)' WHERE name = 'FilesByDiskSize'"));
            }
        }
        QFile file(catalogPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file's header names the free list's first page at offset 32, its length at 36.
        QVERIFY(file.seek(32));
        // Numbers in the SQLite header are stored with the high byte first, whatever the machine's
        // own order.
        freeListStart = qFromBigEndian<quint32>(file.read(4).constData());
        // Zero would mean an empty free list, and page 1 holds the file header and can never be
        // free.
        QVERIFY(freeListStart > 1);
        const auto overwrite = [&file](qint64 offset, const QByteArray &bytes) {
            QVERIFY(file.seek(offset));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        if (damage == QLatin1String("table page")) {
            overwrite((tableLeaf - 1) * pageSize, QByteArray(16, '\xff'));
        } else if (damage == QLatin1String("index page")) {
            overwrite((indexLeaf - 1) * pageSize, QByteArray(16, '\xff'));
        } else if (damage == QLatin1String("free-list page")) {
            // The first four bytes of a free-list page name the next such page and the following
            // four count its entries; both become impossible values.
            overwrite((freeListStart - 1) * pageSize, QByteArray(8, '\xff'));
        } else if (damage == QLatin1String("free list forgotten")) {
            // Clears the first page and the length together, so the list looks properly empty
            // while its former pages belong to nothing.
            overwrite(32, QByteArray(8, '\0'));
        } else if (damage == QLatin1String("free list taking a leaf")) {
            // Puts a page of the Files table at the head of the free list, so the same page is
            // both in use and free. The recorded length stays as it was.
            QByteArray page(4, '\0');
            qToBigEndian<quint32>(quint32(tableLeaf), page.data());
            overwrite(32, page);
        }
        // Closing writes out what QFile still buffers, so the engine sees the damage when it opens
        // the file.
        file.close();

        // The damage is one the whole check finds; the parts find it too.
        {
            // Catalog::open() must still accept the file in each of these cases, as the damage
            // lies where only a check looks.
            auto catalog = Catalog::open(catalogPath);
            QSqlQuery check(catalog->database());
            const bool whole = check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next() &&
                               check.value(0).toString() == QLatin1String("ok");
            // Confirms the premise first: the engine's own check objects to each damaged file and
            // passes the undamaged one.
            QCOMPARE(whole, damage.isEmpty());
        }
        QCOMPARE(Maintenance::isIntact(catalogPath), damage.isEmpty());
    }

    // The catalog's folder and the copy's name hold bytes that are not UTF-8: each step reaches
    // those files, none made under another name, and the catalog keeps its permissions.
    void compactAndRepair_inAFolderWhoseNameIsNotUtf8()
    {
        // The bytes 0xFF and 0xFE never occur in UTF-8, so this folder name cannot be decoded and
        // encoded again by the usual route without a change.
        const QByteArray folder = QFile::encodeName(path(QStringLiteral("base"))) + "/cat\xff\xfe";
        const QByteArray nativeCatalog = folder + "/voldex.mdb";
        // This comes before the catalog is created because create() refuses a missing folder. The
        // placeholder also shows at the end that other files were left alone.
        writeNativeFile(folder + "/placeholder", {});
        const QString catalogPath = nameFromNative(folder) + QStringLiteral("/voldex.mdb");
        // The doubled backslash puts a real backslash into the string, followed by xe9: a byte
        // spelled out as text rather than a character.
        const QString temporary = nameFromNative(folder) + QStringLiteral("/new\\xe9.mdb");
        QStringList rows;
        {
            auto catalog = Catalog::create(catalogPath);
            fill(*catalog, 300);
            execute(catalog->database(), QStringLiteral("DELETE FROM Files WHERE FileName LIKE 'F1%'"));
            rows = dumpRows(*catalog);
        }
        // A new file would usually get 0644 under the common umask of 022, so 0640 shows whether
        // the permissions were carried over to the replacement.
        QCOMPARE(::chmod(nativeCatalog.constData(), 0640), 0);
        const qint64 sizeBefore = nativeFileSize(catalogPath);

        Maintenance::compact(catalogPath, temporary);
        QVERIFY(nativePathExists(temporary));
        Maintenance::replace(catalogPath, temporary);
        Maintenance::removeFile(temporary);
        QVERIFY(!nativePathExists(temporary));
        QCOMPARE(dumpRows(*Catalog::open(catalogPath)), rows);
        QVERIFY2(nativeFileSize(catalogPath) < sizeBefore, "no space was reclaimed");
        struct stat info
        {};
        QCOMPARE(::stat(nativeCatalog.constData(), &info), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));

        // A damaged catalog there is rebuilt in its place.
        qint64 leafStart = 0;
        {
            auto catalog = Catalog::open(catalogPath);
            QSqlQuery query(catalog->database());
            // Gives the byte offset of the highest-numbered leaf page of Files directly, so
            // neither page number nor page size is needed later.
            QVERIFY(query.exec(QStringLiteral("SELECT (pageno - 1) * pgsize FROM dbstat WHERE name = 'Files' AND "
                                              "pagetype = 'leaf' ORDER BY pageno DESC LIMIT 1")) &&
                    query.next());
            leafStart = query.value(0).toLongLong();
        }
        // Opened by its raw bytes and without O_TRUNC, so only the sixteen bytes written below
        // change.
        const int handle = ::open(nativeCatalog.constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(handle >= 0);
        QCOMPARE(::pwrite(handle, QByteArray(16, '\xff').constData(), 16, leafStart), 16);
        ::close(handle);
        Maintenance::repair(catalogPath, temporary);
        QVERIFY(!nativePathExists(temporary));
        const QStringList repaired = dumpRows(*Catalog::open(catalogPath));
        // The damage lies in the Files table alone, so the disks must all come back while some
        // files are lost.
        QCOMPARE(repaired.filter(QStringLiteral("DISKS|")), rows.filter(QStringLiteral("DISKS|")));
        QVERIFY(repaired.filter(QStringLiteral("Files|")).size() < rows.filter(QStringLiteral("Files|")).size());
        // Nothing was made under a decoded name: the folders hold what the test put there.
        QCOMPARE(nativeNames(QFile::encodeName(path(QStringLiteral("base")))), QList<QByteArray>{"cat\xff\xfe"});
        QCOMPARE(nativeNames(folder), (QList<QByteArray>{"placeholder", "voldex.mdb"}));
        // Cleaned up here by native name, since init() removes only plain files at the top level.
        removeNativeContents(path(QStringLiteral("base")));
    }

    // A replacement during someone else's transaction would lose that work, so it must fail with
    // the engine's own message and leave the file alone.
    void replace_isRefusedWhileTheCatalogIsInUse()
    {
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        const QString copy = path(QStringLiteral("newbase.mdb"));
        fill(*Catalog::create(catalogPath), 3);
        Maintenance::compact(catalogPath, copy);
        const QByteArray before = hashOf(catalogPath);

        auto other = Catalog::open(catalogPath);
        // Takes the write lock at once, so the catalog counts as in use even before the update.
        execute(other->database(), QStringLiteral("BEGIN IMMEDIATE"));
        execute(other->database(), QStringLiteral("UPDATE DISKS SET Description = 'typed meanwhile'"));
        try {
            Maintenance::replace(catalogPath, copy);
            QFAIL("the catalog was replaced while in use");
        } catch (const CatalogError &error) {
            QCOMPARE(error.text(), QStringLiteral("database is locked"));
        }
        // The update is not committed and has not reached the file, so the bytes must still be
        // those from before the transaction.
        QCOMPARE(hashOf(catalogPath), before);
        execute(other->database(), QStringLiteral("COMMIT"));
        // The other connection can finish as if nothing had happened. The update has no WHERE
        // clause, so whichever disk sorts first carries the new note.
        QCOMPARE(other->disks(DiskOrder::DiskName).at(0).Description, QStringLiteral("typed meanwhile"));
    }

    // The whole run as the command does it: every step in order, the copy in place, nothing left.
    void repairAndCompact_runsEveryStepAndLeavesOnlyTheCatalog()
    {
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        {
            auto catalog = Catalog::create(catalogPath);
            fill(*catalog, 300);
            execute(catalog->database(), QStringLiteral("DELETE FROM Files WHERE FileName LIKE 'F1%'"));
        }
        const QStringList rows = dumpRows(catalogPath);
        const qint64 sizeBefore = QFileInfo(catalogPath).size();
        // Files written one by one leave their names and notes in several segments of the index.
        const QString match = QStringLiteral("\"oom\" OR \"e 2\" OR \"map\"");
        // The search phrases are parts of words: "oom" occurs in DOOM.ZIP and DOOM.WAD, "e 2" in
        // notes that end in "table 2" or "table 20", and "map" in the entry comment "maps".
        QStringList hits;
        {
            const auto catalog = Catalog::open(catalogPath);
            const QList<int> segments = indexSegments(*catalog);
            // If the index were already merged, finding one segment each after compaction would
            // prove nothing.
            QVERIFY(segments.at(0) > 1 && segments.at(1) > 1);
            hits = indexHits(*catalog, match);
        }
        QStringList progress;
        const CompactOutcome outcome = repairAndCompact(catalogPath, path(QStringLiteral("newbase.mdb")),
                                                        [&progress](const QString &step) { progress.append(step); });
        QVERIFY(outcome.compacted);
        QVERIFY(outcome.failure.isEmpty());
        QCOMPARE(progress, QStringList({"Repairing...", "Compacting database..."}));
        QCOMPARE(dumpRows(catalogPath), rows);
        QVERIFY2(QFileInfo(catalogPath).size() < sizeBefore, "no space was reclaimed");
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("voldex.mdb")});
        const auto compacted = Catalog::open(catalogPath);
        QCOMPARE(indexSegments(*compacted), QList<int>({1, 1, 1, 1}));
        verifyIndexInStep(*compacted);
        // Merging the index may change how it is stored but not what a search finds.
        QCOMPARE(indexHits(*compacted, match), hits);
        QCOMPARE(hits.filter(QStringLiteral(" ")).size(), 4); // each table finds a row
    }

    // Each row makes a different step fail. %temporary and %catalog in the expected text are
    // filled in by the test, once the real paths are known.
    void repairAndCompact_namesTheStepThatFailed_data()
    {
        QTest::addColumn<QString>("temporary");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("step");
        QTest::newRow("no folder for the copy")
            << "missing/newbase.mdb" << false << "compacting the database into %temporary";
        QTest::newRow("the catalog in use")
            << "newbase.mdb" << true << "putting the compacted copy in the place of %catalog";
    }

    void repairAndCompact_namesTheStepThatFailed()
    {
        QFETCH(QString, temporary);
        QFETCH(bool, inUse);
        QFETCH(QString, step);
        const QString catalogPath = path(QStringLiteral("voldex.mdb"));
        temporary = path(temporary);
        fill(*Catalog::create(catalogPath), 3);
        const QByteArray before = hashOf(catalogPath);
        std::unique_ptr<Catalog> other;
        if (inUse) {
            other = Catalog::open(catalogPath);
            // BEGIN IMMEDIATE blocks other writers but not readers, so the catalog can still be
            // checked and copied and only the final replacement fails.
            execute(other->database(), QStringLiteral("BEGIN IMMEDIATE"));
        }
        const CompactOutcome outcome = repairAndCompact(catalogPath, temporary, [](const QString &) {});
        // The lock is released before the checks, so the catalog is free again whichever of them
        // fails.
        if (other) {
            execute(other->database(), QStringLiteral("ROLLBACK"));
            other.reset();
        }
        QVERIFY(!outcome.compacted);
        step.replace(QStringLiteral("%temporary"), temporary).replace(QStringLiteral("%catalog"), catalogPath);
        // The failure text names the step, and the cause follows on the next line. Only the step
        // is compared, since the cause depends on the engine or system.
        QVERIFY2(outcome.failure.startsWith(QStringLiteral("Repair and compact stopped while ") + step +
                                            QStringLiteral(":\n")),
                 qPrintable(outcome.failure));
        // Whichever step failed, the catalog keeps its bytes and the unfinished or unused copy is
        // gone.
        QCOMPARE(hashOf(catalogPath), before);
        QVERIFY(!QFile::exists(temporary));
    }
};

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
