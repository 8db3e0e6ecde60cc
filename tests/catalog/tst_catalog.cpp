#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/schema.h"
#include "support/fuzzseeds.h"
#include "support/readonlypath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The file's contents; a folder or a missing file hashes as empty.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // An empty file gives the 32-byte digest of no input, not an empty array, so a zero-byte file
    // that vanished would still change the result.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on a plain SQLite file, outside any catalog.
void runSql(const QString &path, const QStringList &statements)
{
    {
        // The inner block destroys the query and the connection handle before removeDatabase()
        // runs; Qt requires that no handle to a connection is alive when its name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
        db.close();
    }
    // This frees the name "raw", so a test can call the helper more than once, as the upgrade test
    // does.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// The page size of a new catalog file.
constexpr qint64 pageSize = 16384;

// A catalog of several pages: disks with long notes.
void fill(const QString &path)
{
    // The pointer is local, so the catalog is closed on return and the caller may damage the file
    // directly.
    auto catalog = Catalog::create(path);
    // Forty notes of 300 characters make 12,000 characters, more than two pages of 4096 bytes, so
    // the file still holds several pages after the last one is cut off.
    for (int disk = 0; disk < 40; ++disk) {
        catalog->addDisk({0, QStringLiteral("Disk %1").arg(disk), {}, {}, 0, QString(300, QLatin1Char('n'))});
    }
}

// Replaces bytes in place. ReadWrite matters: opening with WriteOnly alone would truncate the file
// first, and the rest of the catalog would be gone.
void overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList columnsOf(Catalog &catalog, const QString &table)
{
    QSqlQuery query(catalog.database());
    query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList names;
    while (query.next()) {
        names.append(query.value(1).toString());
    }
    return names;
}

} // namespace

class TestCatalog final : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Lives as long as the test object, so files from one slot are still there in the next;
    // nothing clears the folder between slots.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void create_holdsTheThreeTablesWithEveryField()
    {
        auto catalog = Catalog::create(path(QStringLiteral("new.mdb")));
        QCOMPARE(columnsOf(*catalog, QStringLiteral("DISKS")),
                 QStringList({"ID",           "DiskName",    "Format",          "Capacity",       "SpaceAvailable",
                              "Description",  "AllLevels",   "VolumeLabel",     "VolumeSerial",   "DumpContainer",
                              "DumpGeometry", "SectorsGood", "SectorsCrcError", "SectorsMissing", "SectorsDeleted",
                              "SectorsWeak",  "DumpComment", "ImageSize",       "ImageCRC32",     "ImageMD5",
                              "ImageSHA1"}));
        QCOMPARE(
            columnsOf(*catalog, QStringLiteral("Files")),
            QStringList({"FileID", "ID", "FileName", "FilePath", "FileSize", "TimeStamp", "FoundOnUpdate", "ZipInfo",
                         "FileDesc", "BadSectors", "FileCRC32", "FileMD5", "FileSHA1", "FileMime", "FileMagic"}));
        const QStringList zipInfo = columnsOf(*catalog, QStringLiteral("ZipInfo"));
        for (const char *field : {"FileID", "ItemFileName", "ItemDate", "ItemTime", "ItemCompressed",
                                  "ItemUncompressed", "ItemMethod", "ItemComments", "FoundOnUpdate", "ItemCRC"}) {
            QVERIFY2(zipInfo.contains(QLatin1String(field)), field);
        }
        // A second connection sees the same catalog.
        catalog.reset();
        QVERIFY(Catalog::open(path(QStringLiteral("new.mdb"))));
    }

    // Three places where no catalog may be made: over an existing file, in a folder that does not
    // exist, and in a folder that cannot be written. Each part also checks that the attempt left
    // nothing behind.
    void create_refusesExistingFileAndMissingOrReadOnlyFolder()
    {
        QFile existing(path(QStringLiteral("taken.mdb")));
        existing.open(QIODevice::WriteOnly);
        existing.write("keep me");
        existing.close();
        QVERIFY_THROWS_EXCEPTION(CatalogError, Catalog::create(existing.fileName()));
        // The digest is compared with that of the original text, so a create() that threw only
        // after truncating or writing the file would fail here.
        QCOMPARE(hashOf(existing.fileName()), QCryptographicHash::hash("keep me", QCryptographicHash::Sha256));

        const QString missing = path(QStringLiteral("no/such/folder/voldex.mdb"));
        try {
            Catalog::create(missing);
            QFAIL("a catalog was made in a missing folder");
        } catch (const CatalogError &error) {
            // The text has two parts: the catalog's own sentence on the first line and the
            // engine's words below it. Both are fixed here, so the whole text is compared.
            QCOMPARE(error.text(), QStringLiteral("The catalog %1 cannot be opened: its folder %2 does not exist.\n"
                                                  "unable to open database file")
                                       .arg(missing, path(QStringLiteral("no/such/folder"))));
        }
        // Looks at the topmost missing folder, so even a partly made path would show.
        QVERIFY(!QFile::exists(path(QStringLiteral("no"))));

        const QString closed = path(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(closed));
        ReadOnlyPath readOnly(closed);
        // If the folder can still be written, create() would rightly succeed and the case would
        // prove nothing, so the rest is skipped.
        if (!readOnly.holds()) {
            QSKIP("this file system cannot make a folder that this user cannot write");
        }
        try {
            Catalog::create(closed + QStringLiteral("/voldex.mdb"));
            QFAIL("a catalog was made in a read-only folder");
        } catch (const CatalogError &error) {
            // Only the first line is compared, as the text below it may differ between systems.
            // The single arg() fills both uses of %1.
            QCOMPARE(
                error.text().section(QLatin1Char('\n'), 0, 0),
                QStringLiteral("The catalog %1/voldex.mdb cannot be made: its folder %1 is read-only.").arg(closed));
        }
        QVERIFY(QDir(closed).isEmpty());
    }

    // Emptying the tables is the hard case: a plain SQLite integer key takes the highest existing
    // ID plus one, so in an empty table it would start at 1 again. New IDs must stay above the
    // deleted ones.
    void counters_areNeverReused()
    {
        auto catalog = Catalog::create(path(QStringLiteral("counters.mdb")));
        // The leading 0 fills the record's ID place; the number really given to the row is the
        // return value.
        const qint64 first = catalog->addDisk({0, QStringLiteral("A"), {}, {}, 0, {}});
        const qint64 firstFile =
            catalog->addFile({0, first, QStringLiteral("X.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        // Deletes with plain SQL through the catalog's own connection, so the counters are tested
        // against rows that simply disappear.
        QSqlQuery(catalog->database()).exec(QStringLiteral("DELETE FROM DISKS"));
        QSqlQuery(catalog->database()).exec(QStringLiteral("DELETE FROM Files"));
        QVERIFY(catalog->addDisk({0, QStringLiteral("B"), {}, {}, 0, {}}) > first);
        QVERIFY(catalog->addFile({0, first, QStringLiteral("Y.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}}) >
                firstFile);
    }

    // Writes values that are easily spoiled on the way, some when the row is added and some
    // through the description setters, and expects them back unchanged.
    void values_readBackExactly()
    {
        auto catalog = Catalog::create(path(QStringLiteral("values.mdb")));
        // The quotes, semicolon and comment dashes would end or change a statement if the name
        // were pasted into it. The name comes back whole only when it is handled as a value.
        const QString awkward = QStringLiteral(R"(Tom's "best" disk; DROP TABLE DISKS; --)");
        const qint64 disk = catalog->addDisk({0, awkward, QStringLiteral("5¼"), QStringLiteral("1.2 MB"), 1183, {}});
        // The odd second shows that the time keeps full seconds; a format that rounds to two
        // seconds, as FAT does, would fail.
        const QDateTime stamp(QDate(1994, 7, 1), QTime(14, 7, 8));
        const qint64 file = catalog->addFile(
            {0, disk, QStringLiteral("GAMES.ZIP"), QStringLiteral("A:\\GAMES\\"), 2048, stamp, true, false, {}});
        // Both descriptions were empty when the rows were added, so the values read below can only
        // come from these setters.
        catalog->setDiskDescription(disk, QStringLiteral("line one\nline two"));
        catalog->setFileDescription(file, QStringLiteral("ä note"));

        const QList<DiskRecord> disks = catalog->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 1);
        QCOMPARE(disks[0].DiskName, awkward);
        QCOMPARE(disks[0].Format, QStringLiteral("5¼"));
        QCOMPARE(disks[0].SpaceAvailable, 1183);
        QCOMPARE(disks[0].Description, QStringLiteral("line one\nline two"));
        const QList<FileRecord> files = catalog->files(disk, FileOrder::Natural);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].FilePath, QStringLiteral("A:\\GAMES\\"));
        QCOMPARE(files[0].TimeStamp, stamp);
        QCOMPARE(files[0].FileSize, 2048);
        QVERIFY(files[0].FoundOnUpdate);
        QVERIFY(!files[0].ZipInfo);
        QCOMPARE(files[0].FileDesc, QStringLiteral("ä note"));
    }

    // Each row pairs an order with the names expected for the three disks added in orders(). The
    // enum travels as an int and is cast back there.
    void orders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("names");
        // A comparison by character code would put Beta first, because capital letters come before
        // small ones.
        QTest::newRow("name ignores case") << int(DiskOrder::DiskName) << QStringList({"alpha", "Beta", "gamma"});
        // Capacities compare as strings: "1.2 MB" comes before "1.44 MB" because 2 is less than 4,
        // and "360 KB" comes last although it is the smallest disk.
        QTest::newRow("capacity as text") << int(DiskOrder::Capacity) << QStringList({"Beta", "alpha", "gamma"});
        // gamma and Beta share the format 3½, so the tie is settled by the order in which they
        // were added, gamma first.
        QTest::newRow("format") << int(DiskOrder::Format) << QStringList({"gamma", "Beta", "alpha"});
        QTest::newRow("most space first")
            << int(DiskOrder::SpaceAvailableDescending) << QStringList({"gamma", "alpha", "Beta"});
    }

    void orders()
    {
        QFETCH(int, order);
        QFETCH(QStringList, names);
        // The order's number is part of the file name because this function runs once per row in
        // the same folder, and create() refuses a file that exists.
        auto catalog = Catalog::create(path(QStringLiteral("order%1.mdb").arg(order)));
        catalog->addDisk({0, QStringLiteral("gamma"), QStringLiteral("3½"), QStringLiteral("360 KB"), 300, {}});
        catalog->addDisk({0, QStringLiteral("alpha"), QStringLiteral("5¼"), QStringLiteral("1.44 MB"), 200, {}});
        catalog->addDisk({0, QStringLiteral("Beta"), QStringLiteral("3½"), QStringLiteral("1.2 MB"), 100, {}});
        QStringList got;
        for (const DiskRecord &disk : catalog->disks(static_cast<DiskOrder>(order))) {
            got.append(disk.DiskName);
        }
        QCOMPARE(got, names);
    }

    // Checks that a listing holds only the chosen disk's files. OTHER.TXT is logged between the
    // files of the first disk, so a missing filter would show in each list.
    void files_ofOneDiskInEachOrder()
    {
        auto catalog = Catalog::create(path(QStringLiteral("files.mdb")));
        const qint64 one = catalog->addDisk({0, QStringLiteral("one"), {}, {}, 0, {}});
        const qint64 two = catalog->addDisk({0, QStringLiteral("two"), {}, {}, 0, {}});
        const QString root = QStringLiteral("A:\\");
        catalog->addFile({0, one, QStringLiteral("zeta.txt"), root, 10, {}, true, false, {}});
        catalog->addFile({0, two, QStringLiteral("OTHER.TXT"), root, 1, {}, true, false, {}});
        catalog->addFile({0, one, QStringLiteral("Alpha.txt"), root, 30, {}, true, false, {}});
        catalog->addFile({0, one, QStringLiteral("beta.txt"), root, 20, {}, true, false, {}});
        // Reduces a listing to its names. The disk is optional: std::nullopt asks for the files of
        // every disk.
        auto names = [&](std::optional<qint64> disk, FileOrder order) {
            QStringList result;
            for (const FileRecord &file : catalog->files(disk, order)) {
                result.append(file.FileName);
            }
            return result;
        };
        // Natural order is the order of logging here, with no sorting by name or size.
        QCOMPARE(names(one, FileOrder::Natural), QStringList({"zeta.txt", "Alpha.txt", "beta.txt"}));
        QCOMPARE(names(one, FileOrder::FileName), QStringList({"Alpha.txt", "beta.txt", "zeta.txt"}));
        // The sizes are 10, 20 and 30, so the smallest file comes first.
        QCOMPARE(names(one, FileOrder::FileSize), QStringList({"zeta.txt", "beta.txt", "Alpha.txt"}));
        // Three files on the first disk and one on the second.
        QCOMPARE(names(std::nullopt, FileOrder::Natural).size(), 4);
    }

    // The engine's NOCASE folds only A to Z: É would sort before é whatever their order of
    // logging, and Σ apart from σ. Every letter folds, names that fold alike keep their IDs' order.
    void nameOrders_ignoreCaseForEveryLetter()
    {
        auto catalog = Catalog::create(path(QStringLiteral("letters.mdb")));
        // é.txt is logged first and É.TXT fourth, Σ.TXT third and σ.txt sixth, so each pair has
        // one spelling that must win by ID alone.
        const QStringList logged{"é.txt", "F.TXT", "Σ.TXT", "É.TXT", "e.txt", "σ.txt"};
        // The folded letters follow their character codes: e is U+0065, f is U+0066, é is U+00E9
        // and σ is U+03C3. By raw code É, U+00C9, would come before é.
        const QStringList byName{"e.txt", "F.TXT", "é.txt", "É.TXT", "Σ.TXT", "σ.txt"};
        const qint64 disk = catalog->addDisk({0, QStringLiteral("one"), {}, {}, 0, {}});
        for (const QString &name : logged) {
            catalog->addFile({0, disk, name, QStringLiteral("A:\\"), 1, {}, true, false, {}});
            // The same names serve as disks, so one expected list checks both tables.
            catalog->addDisk({0, name, {}, {}, 0, {}});
        }
        QStringList files;
        for (const FileRecord &file : catalog->files(disk, FileOrder::FileName)) {
            files.append(file.FileName);
        }
        QCOMPARE(files, byName);
        QStringList ids;
        // Fetching the IDs first and the records afterwards must give the same sequence as files()
        // does in one call.
        for (const FileRecord &file : catalog->filesInOrder(catalog->fileIds(disk, FileOrder::FileName))) {
            ids.append(file.FileName);
        }
        QCOMPARE(ids, byName);
        QStringList disks;
        for (const DiskRecord &row : catalog->disks(DiskOrder::DiskName)) {
            disks.append(row.DiskName);
        }
        // The disk that holds the files sorts among the others, between F.TXT and é.txt, and is
        // not part of the expected list.
        disks.removeOne(QStringLiteral("one"));
        QCOMPARE(disks, byName);
    }

    void open_refusesWhatItCannotUse_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("engineText");
        const QString notACatalog = QStringLiteral("%path is not a Voldex catalog.");
        const QString damaged = QStringLiteral("The catalog %path is damaged.");
        QTest::newRow("zero bytes") << "zero bytes" << notACatalog << "no such table: DISKS";
        QTest::newRow("text") << "text" << notACatalog << "file is not a database";
        QTest::newRow("random bytes") << "random bytes" << notACatalog << "file is not a database";
        QTest::newRow("foreign database") << "foreign database" << notACatalog << "no such table: DISKS";
        QTest::newRow("field missing") << "field missing" << notACatalog << "no such column: Format";
        QTest::newRow("a view in a table's place") << "view" << notACatalog << "DISKS is a view, not a table";
        QTest::newRow("overwritten mark") << "overwritten mark" << damaged << "file is not a database";
        QTest::newRow("damaged tables") << "damaged tables" << damaged << "database disk image is malformed";
        QTest::newRow("last page cut off") << "cut off" << damaged << "database disk image is malformed";
        QTest::newRow("folder") << "folder"
                                << "The catalog %path is a folder, not a file."
                                << "unable to open database file";
        QTest::newRow("missing folder") << "missing folder"
                                        << "The catalog %path cannot be opened: its folder %folder does not exist."
                                        << "unable to open database file";
        QTest::newRow("held by another program") << "locked"
                                                 << "The catalog %path is in use by another program."
                                                 << "database is locked";
        QTest::newRow("read-only file") << "read-only file"
                                        << "The catalog %path is read-only: Voldex cannot save changes to it."
                                        << "%system";
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "The catalog %path cannot be changed: its folder %folder is read-only."
                                          << "%system";
    }

    // Each refusal names the file and says what is wrong with it, the engine's or the system's
    // words below; the file is left as it was, byte for byte.
    void open_refusesWhatItCannotUse()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QFETCH(QString, engineText);
        const QString folder = path(kind);
        QDir().mkpath(folder);
        QString file = folder + QStringLiteral("/voldex.mdb");
        std::optional<ReadOnlyPath> readOnly;
        QSqlDatabase holder;
        if (kind == QLatin1String("zero bytes") || kind == QLatin1String("text") ||
            kind == QLatin1String("random bytes")) {
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text")) {
                bytes.write(QByteArray("Disk catalogue, typed by hand.\n").repeated(50));
            } else if (kind == QLatin1String("random bytes")) {
                bytes.write(QByteArray("\x9c\x01\xfe\x5a\x00\x77\xd3\x10", 8).repeated(512));
            }
        } else if (kind == QLatin1String("foreign database")) {
            runSql(file, {QStringLiteral("CREATE TABLE Recipes (Name TEXT)")});
        } else if (kind == QLatin1String("field missing")) {
            runSql(file, {QStringLiteral("CREATE TABLE DISKS (ID INTEGER PRIMARY KEY, DiskName TEXT)")});
        } else if (kind == QLatin1String("view")) {
            // Read, it would never end.
            fill(file);
            runSql(file, {QStringLiteral("DROP TABLE DISKS"),
                          QStringLiteral("CREATE VIEW DISKS AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                         "FROM n) SELECT i AS ID, '' AS DiskName, '' AS Format, '' AS Capacity, 0 AS "
                                         "SpaceAvailable, '' AS Description, '' AS VolumeLabel, '' AS VolumeSerial, "
                                         "0 AS AllLevels FROM n")});
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("missing folder")) {
            file = folder + QStringLiteral("/gone/voldex.mdb");
        } else {
            fill(file);
            if (kind == QLatin1String("overwritten mark")) {
                overwrite(file, 0, "garbage in the header");
            } else if (kind == QLatin1String("damaged tables")) {
                // The list of tables follows the file header on the first page.
                overwrite(file, 100, QByteArray(200, '\x5a'));
            } else if (kind == QLatin1String("cut off")) {
                QVERIFY(QFile::resize(file, QFileInfo(file).size() - pageSize));
            } else if (kind == QLatin1String("locked")) {
                holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
                holder.setDatabaseName(file);
                QVERIFY(holder.open());
                QSqlQuery lock(holder);
                QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            } else {
                readOnly.emplace(kind == QLatin1String("read-only file") ? file : folder);
                if (!readOnly->holds()) {
                    QSKIP("this file system cannot make a file that this user cannot write");
                }
            }
        }
        const bool existed = QFileInfo::exists(file);
        const QByteArray before = hashOf(file);
        QString text;
        try {
            Catalog::open(file);
        } catch (const CatalogError &error) {
            text = error.text();
        }
        if (holder.isOpen()) {
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        }
        readOnly.reset();
        QVERIFY2(!text.isEmpty(), "the file was opened");
        problem.replace(QStringLiteral("%path"), file).replace(QStringLiteral("%folder"), QFileInfo(file).path());
        QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), problem);
        const QString detail = text.section(QLatin1Char('\n'), 1);
        if (engineText == QLatin1String("%system")) {
            QVERIFY2(!detail.isEmpty(), "the system's text is missing");
        } else {
            QCOMPARE(detail, engineText);
        }
        QCOMPARE(QFileInfo::exists(file), existed);
        QCOMPARE(hashOf(file), before);
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

    // SQLite by default creates a missing file when it opens one, so besides the exception the
    // test checks that no empty file appeared.
    void open_refusesMissingFile()
    {
        QVERIFY_THROWS_EXCEPTION(CatalogError, Catalog::open(path(QStringLiteral("absent.mdb"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("absent.mdb"))));
    }

    void open_pathWithUriCharacters()
    {
        const QString odd = path(QStringLiteral("what?#%20now.mdb"));
        Catalog::create(odd)->addDisk({0, QStringLiteral("x"), {}, {}, 0, {}});
        QVERIFY(QFile::exists(odd));
        QCOMPARE(Catalog::open(odd)->disks(DiskOrder::DiskName).size(), 1);
    }
    // A catalog as the earliest program made it: the three tables and their first fields only.
    // Opening it adds the later fields with their defaults, keeps every row, and leaves the
    // statements of that program working; a second opening writes nothing.
    void open_olderCatalog_gainsTheAddedFields()
    {
        const QString older = path(QStringLiteral("older.mdb"));
        runSql(older, Schema::createStatements() +
                          QStringList{QStringLiteral("INSERT INTO DISKS (DiskName, Format, Capacity, SpaceAvailable, "
                                                     "Description) VALUES ('Games', '3½', '1.44 MB', 12, 'box 3')"),
                                      QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileSize, ZipInfo) "
                                                     "VALUES (1, 'DOOM.ZIP', 'A:\\', 100, 1)"),
                                      QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemMethod) "
                                                     "VALUES (1, 'DOOM.EXE', 'Deflated')")});
        copyFuzzSeed(older);

        auto catalog = Catalog::open(older);
        for (const Schema::Table &table : Schema::tables()) {
            QCOMPARE(columnsOf(*catalog, QLatin1String(table.name)), table.allFields());
        }
        const QList<DiskRecord> disks = catalog->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 1);
        QCOMPARE(disks.first().Description, QStringLiteral("box 3"));
        QCOMPARE(disks.first().AllLevels, false);
        QCOMPARE(disks.first().VolumeLabel, QString());
        QCOMPARE(disks.first().Dump, DumpQuality());
        QCOMPARE(catalog->files(1, FileOrder::Natural).value(0).BadSectors, 0);
        QSqlQuery entry(catalog->database());
        QVERIFY(entry.exec(QStringLiteral("SELECT ItemFileName, ItemCRC FROM ZipInfo")) && entry.next());
        QCOMPARE(entry.value(0).toString(), QStringLiteral("DOOM.EXE"));
        QVERIFY(entry.value(1).isNull());
        catalog.reset();
        // The same catalog brought up to date, its search index and name indexes made.
        copyFuzzSeed(older);

        const QByteArray upgraded = hashOf(older);
        QVERIFY(Catalog::open(older));
        QCOMPARE(hashOf(older), upgraded);
        runSql(older,
               {QStringLiteral("INSERT INTO DISKS (DiskName, Format, Capacity, SpaceAvailable, Description) "
                               "VALUES ('Second', '', '', 0, '')"),
                QStringLiteral("SELECT ID, DiskName, Format, Capacity, SpaceAvailable, Description FROM DISKS")});
        QCOMPARE(Catalog::open(older)->disks(DiskOrder::DiskName).size(), 2);
    }

    // The additions are one transaction: when one of them cannot be made, the catalog is refused
    // and none of them is left in the file.
    void open_olderCatalogThatCannotBeBroughtUpToDate_isLeftAsItWas()
    {
        const QString older = path(QStringLiteral("blocked.mdb"));
        // A table of the name an added index needs.
        runSql(older, Schema::createStatements() + QStringList{QStringLiteral("CREATE TABLE FilesByNameSize (x)")});
        const QByteArray before = hashOf(older);

        try {
            Catalog::open(older);
            QFAIL("the catalog was opened");
        } catch (const CatalogError &error) {
            QCOMPARE(error.text().section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("The catalog %1 could not be brought up to date; it is as it was.").arg(older));
            // The engine's message names the object in the way, and that detail must reach the
            // user.
            QVERIFY(error.text().contains(QLatin1String("FilesByNameSize")));
        }
        QCOMPARE(hashOf(older), before);
    }
};

// Starts a QCoreApplication without a user interface; Qt needs one to load its SQL drivers.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
