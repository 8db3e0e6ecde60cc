#include "catalog/catalog.h"
#include "catalog/catalogerror.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on a plain SQLite file, outside any catalog.
void runSql(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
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
    QTemporaryDir m_dir;

private Q_SLOTS:
    void create_holdsTheThreeTablesWithEveryField()
    {
        auto catalog = Catalog::create(path(QStringLiteral("new.mdb")));
        QCOMPARE(columnsOf(*catalog, QStringLiteral("DISKS")),
                 QStringList({"ID", "DiskName", "Format", "Capacity", "SpaceAvailable", "Description"}));
        QCOMPARE(columnsOf(*catalog, QStringLiteral("Files")),
                 QStringList({"FileID", "ID", "FileName", "FilePath", "FileSize", "TimeStamp", "FoundOnUpdate",
                              "ZipInfo", "FileDesc"}));
        const QStringList zipInfo = columnsOf(*catalog, QStringLiteral("ZipInfo"));
        for (const char *field : {"FileID", "ItemFileName", "ItemDate", "ItemTime", "ItemCompressed",
                                  "ItemUncompressed", "ItemMethod", "ItemComments", "FoundOnUpdate"}) {
            QVERIFY2(zipInfo.contains(QLatin1String(field)), field);
        }
        // A second connection sees the same catalog.
        catalog.reset();
        QVERIFY(Catalog::open(path(QStringLiteral("new.mdb"))));
    }

    void create_refusesExistingFileAndMissingFolder()
    {
        QFile existing(path(QStringLiteral("taken.mdb")));
        existing.open(QIODevice::WriteOnly);
        existing.write("keep me");
        existing.close();
        QVERIFY_THROWS_EXCEPTION(CatalogError, Catalog::create(existing.fileName()));
        QCOMPARE(hashOf(existing.fileName()), QCryptographicHash::hash("keep me", QCryptographicHash::Sha256));

        try {
            Catalog::create(path(QStringLiteral("no/such/folder/voldex.mdb")));
            QFAIL("a catalog was made in a missing folder");
        } catch (const CatalogError &error) {
            QCOMPARE(error.text(), QStringLiteral("unable to open database file"));
        }
        QVERIFY(!QFile::exists(path(QStringLiteral("no"))));
    }

    void counters_areNeverReused()
    {
        auto catalog = Catalog::create(path(QStringLiteral("counters.mdb")));
        const qint64 first = catalog->addDisk({0, QStringLiteral("A"), {}, {}, 0, {}});
        const qint64 firstFile =
            catalog->addFile({0, first, QStringLiteral("X.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        QSqlQuery(catalog->database()).exec(QStringLiteral("DELETE FROM DISKS"));
        QSqlQuery(catalog->database()).exec(QStringLiteral("DELETE FROM Files"));
        QVERIFY(catalog->addDisk({0, QStringLiteral("B"), {}, {}, 0, {}}) > first);
        QVERIFY(catalog->addFile({0, first, QStringLiteral("Y.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}}) >
                firstFile);
    }

    void values_readBackExactly()
    {
        auto catalog = Catalog::create(path(QStringLiteral("values.mdb")));
        const QString awkward = QStringLiteral(R"(Tom's "best" disk; DROP TABLE DISKS; --)");
        const qint64 disk = catalog->addDisk({0, awkward, QStringLiteral("5¼"), QStringLiteral("1.2 MB"), 1183, {}});
        const QDateTime stamp(QDate(1994, 7, 1), QTime(14, 7, 8));
        const qint64 file = catalog->addFile(
            {0, disk, QStringLiteral("GAMES.ZIP"), QStringLiteral("A:\\GAMES\\"), 2048, stamp, true, false, {}});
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

    void orders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name ignores case") << int(DiskOrder::DiskName) << QStringList({"alpha", "Beta", "gamma"});
        QTest::newRow("capacity as text") << int(DiskOrder::Capacity) << QStringList({"Beta", "alpha", "gamma"});
        QTest::newRow("format") << int(DiskOrder::Format) << QStringList({"gamma", "Beta", "alpha"});
        QTest::newRow("most space first")
            << int(DiskOrder::SpaceAvailableDescending) << QStringList({"gamma", "alpha", "Beta"});
    }

    void orders()
    {
        QFETCH(int, order);
        QFETCH(QStringList, names);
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
        auto names = [&](std::optional<qint64> disk, FileOrder order) {
            QStringList result;
            for (const FileRecord &file : catalog->files(disk, order)) {
                result.append(file.FileName);
            }
            return result;
        };
        QCOMPARE(names(one, FileOrder::Natural), QStringList({"zeta.txt", "Alpha.txt", "beta.txt"}));
        QCOMPARE(names(one, FileOrder::FileName), QStringList({"Alpha.txt", "beta.txt", "zeta.txt"}));
        QCOMPARE(names(one, FileOrder::FileSize), QStringList({"zeta.txt", "beta.txt", "Alpha.txt"}));
        QCOMPARE(names(std::nullopt, FileOrder::Natural).size(), 4);
    }

    void open_refusesWhatIsNotACatalog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("engineText");
        QTest::newRow("text file") << "text.mdb"
                                   << "file is not a database";
        QTest::newRow("empty file") << "empty.mdb"
                                    << "no such table: DISKS";
        QTest::newRow("other database") << "other.mdb"
                                        << "no such table: DISKS";
        QTest::newRow("field missing") << "nofield.mdb"
                                       << "no such column: Format";
        QTest::newRow("damaged header") << "damaged.mdb"
                                        << "file is not a database";
    }

    void open_refusesWhatIsNotACatalog()
    {
        QFETCH(QString, name);
        QFETCH(QString, engineText);
        const QString file = path(name);
        if (name == QLatin1String("text.mdb") || name == QLatin1String("empty.mdb")) {
            QFile text(file);
            text.open(QIODevice::WriteOnly);
            text.write(name == QLatin1String("text.mdb") ? QByteArray("Disk catalogue, typed by hand.\n").repeated(50)
                                                         : QByteArray());
        } else if (name == QLatin1String("other.mdb")) {
            runSql(file, {QStringLiteral("CREATE TABLE Recipes (Name TEXT)")});
        } else if (name == QLatin1String("nofield.mdb")) {
            runSql(file, {QStringLiteral("CREATE TABLE DISKS (ID INTEGER PRIMARY KEY, DiskName TEXT)")});
        } else {
            Catalog::create(file);
            QFile damaged(file);
            damaged.open(QIODevice::ReadWrite);
            damaged.write("garbage in the header");
        }
        const QByteArray before = hashOf(file);
        try {
            Catalog::open(file);
            QFAIL("opened a file that is not a catalog");
        } catch (const CatalogError &error) {
            QCOMPARE(error.text(), engineText);
        }
        QCOMPARE(hashOf(file), before);
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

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
};

QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
