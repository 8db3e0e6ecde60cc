/*
 * Checks the figures gatherStatistics draws from a catalog: space used and available, the counts
 * of disks, files, archives and archive entries, and the path and size of the database. Each test
 * creates a real catalog on disk, fills it through addDisk, addFile and addZipEntry, and passes it
 * in with a folder and the catalog's own path. The ids those calls return tie files to disks and
 * entries to archives.
 */
#include "catalog/catalog.h"
#include "listings/statistics.h"
#include "platform/nativename.h"
#include "support/catalogfixtures.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestStatistics final : public QObject
{
    Q_OBJECT

private:
    // One folder serves all the tests, so each catalog needs a file name of its own.
    QTemporaryDir m_dir;

    std::unique_ptr<Catalog> newCatalog(const QString &name) { return Catalog::create(m_dir.filePath(name)); }

private Q_SLOTS:
    void spaceUsedAndAvailable_data()
    {
        QTest::addColumn<QStringList>("capacities");
        QTest::addColumn<QList<qint64>>("free");
        QTest::addColumn<QList<qint64>>("fileBytes");
        // used and available are in Kb, as free is, while fileBytes is in bytes; item n of each
        // list belongs to disk n.
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("available");
        // 1.44 MB counts as 1423 Kb: less 1000 free it leaves 423, and less 3 free it leaves the
        // 1420 of the row without a blank.
        QTest::newRow("1.44 MB with 1000 Kb free")
            << QStringList{"1.44 MB"} << QList<qint64>{1000} << QList<qint64>{0} << 423LL << 1000LL;
        QTest::newRow("360 KB and 1.2 MB, full")
            << QStringList{"360 KB", "1.2 MB"} << QList<qint64>{0, 0} << QList<qint64>{0, 0} << 1539LL << 0LL;
        QTest::newRow("720 KB") << QStringList{"720 KB"} << QList<qint64>{13} << QList<qint64>{0} << 700LL << 13LL;
        QTest::newRow("2.88 MB, full") << QStringList{"2.88 MB"} << QList<qint64>{0} << QList<qint64>{0} << 2863LL
                                       << 0LL;
        QTest::newRow("a capacity without a blank")
            << QStringList{"1.44"} << QList<qint64>{3} << QList<qint64>{0} << 1420LL << 3LL;
        // A medium of no known capacity uses what its files hold, in Kb begun; its free space still
        // counts as available. A diskette's files change nothing of its capacity less its free space.
        QTest::newRow("unknown capacity, no files")
            << QStringList{"", "1.44 MB"} << QList<qint64>{100, 1000} << QList<qint64>{0, 0} << 423LL << 1100LL;
        // 5000 bytes begin a fifth Kb, so the first disk uses 5 and the total is 423 + 5 = 428;
        // the 10 bytes on the other disk add nothing.
        QTest::newRow("unknown capacity with files")
            << QStringList{"", "1.44 MB"} << QList<qint64>{100, 1000} << QList<qint64>{5000, 10} << 428LL << 1100LL;
        // 3LL << 40 bytes are 3LL << 30 Kb, more than a signed 32-bit integer holds, so the sum
        // has to stay in 64 bits. 1024 bytes are exactly one Kb, not two.
        QTest::newRow("only unknown capacities") << QStringList{"", ""} << QList<qint64>{80683412, 5}
                                                 << QList<qint64>{3LL << 40, 1024} << (3LL << 30) + 1 << 80683417LL;
    }

    void spaceUsedAndAvailable()
    {
        QFETCH(QStringList, capacities);
        QFETCH(QList<qint64>, free);
        QFETCH(QList<qint64>, fileBytes);
        QFETCH(qint64, used);
        QFETCH(qint64, available);
        // The row's tag names the file, so tags must be unique and usable as file names.
        auto catalog = newCatalog(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".mdb"));
        for (int n = 0; n < capacities.size(); ++n) {
            const qint64 disk = catalog->addDisk({0, QStringLiteral("D"), {}, capacities.at(n), free.at(n), {}});
            if (fileBytes.at(n) > 0) {
                catalog->addFile(
                    {0, disk, QStringLiteral("F"), QStringLiteral("A:\\"), fileBytes.at(n), {}, true, false, {}});
            }
        }
        const CatalogStatistics figures = gatherStatistics(*catalog, m_dir.path(), catalog->path());
        QCOMPARE(figures.spaceUsed, used);
        QCOMPARE(figures.spaceAvailable, available);
        QCOMPARE(figures.totalDisks, capacities.size());
    }

    void counts_pathAndSize()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Data/DISKS"))));
        const QString folder = m_dir.filePath(QStringLiteral("Data/DISKS"));
        auto catalog = Catalog::create(folder + QStringLiteral("/voldex.mdb"));
        const qint64 disk = catalog->addDisk({0, QStringLiteral("D"), {}, QStringLiteral("1.44 MB"), 0, {}});
        for (int archive = 0; archive < 2; ++archive) {
            const qint64 file = catalog->addFile(
                {0, disk, QStringLiteral("A%1.ZIP").arg(archive), QStringLiteral("A:\\"), 1, {}, true, true, {}});
            // Archive 0 gets two entries and archive 1 gets three, so the orphan below makes six.
            for (int entry = 0; entry <= archive + 1; ++entry) {
                addZipEntry(*catalog, {0, file, QStringLiteral("E%1").arg(entry), {}, {}, 1, 1, {}, {}});
            }
        }
        catalog->addFile({0, disk, QStringLiteral("PLAIN.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        // An entry whose archive an update swept away still counts.
        addZipEntry(*catalog, {0, 999, QStringLiteral("ORPHAN"), {}, {}, 1, 1, {}, {}});

        const CatalogStatistics figures = gatherStatistics(*catalog, folder, catalog->path());
        QCOMPARE(figures.totalDisks, 1);
        QCOMPARE(figures.totalFiles, 3);
        QCOMPARE(figures.totalZips, 2 + 3 + 1);
        QCOMPARE(figures.totalArchives, 2);
        QCOMPARE(figures.databasePath, folder.toLower());
        QVERIFY(figures.databasePath.endsWith(QStringLiteral("/data/disks")));
        QCOMPARE(figures.databaseSize, QFileInfo(catalog->path()).size());
        QVERIFY(figures.databaseSize > 0);
    }

    void noDisk_fillsOnlyThePathAndSize()
    {
        auto catalog = newCatalog(QStringLiteral("empty.mdb"));
        // Disk 5 does not exist: without a disk the file count stays 0, although a file row is
        // there.
        catalog->addFile({0, 5, QStringLiteral("STRAY.TXT"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        // The folder passed is not where the catalog lies, so the path figure has to come from the
        // second argument and the size from the third.
        const CatalogStatistics figures = gatherStatistics(*catalog, QStringLiteral("/Some/Where"), catalog->path());
        QCOMPARE(figures.totalFiles, 0);
        QCOMPARE(figures.spaceUsed, 0);
        QCOMPARE(figures.databasePath, QStringLiteral("/some/where"));
        QCOMPARE(figures.databaseSize, QFileInfo(catalog->path()).size());
    }

    // The size is the file's own, read through its path's bytes: a folder whose name is not
    // UTF-8 gave 0.
    void catalogInAFolderWhoseNameIsNotUtf8_hasItsSize()
    {
        // The byte 0xff occurs in no valid UTF-8 text, so the name is built as bytes and not as a
        // QString.
        const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("odd"))) + "/data\xff";
        writeNativeFile(folder + "/placeholder", {});
        {
            // The enclosing block destroys the catalog before its folder is emptied.
            auto catalog = Catalog::create(nameFromNative(folder) + QStringLiteral("/voldex.mdb"));
            const CatalogStatistics figures = gatherStatistics(*catalog, nameFromNative(folder), catalog->path());
            QVERIFY(figures.databaseSize > 0);
            QCOMPARE(figures.databaseSize, nativeFileSize(catalog->path()));
        }
        removeNativeContents(m_dir.filePath(QStringLiteral("odd")));
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
