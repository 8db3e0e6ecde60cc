/*
 * Checks that findDuplicates joins copies of one name and size lying on at least two disks,
 * whatever the letter case of their names, and that known CRCs keep different data apart. The
 * table-driven test writes a small catalog from text rows, runs the search and turns the groups
 * back into text for comparison. The other tests build their catalogs in code, with many entries,
 * many names, an uncommitted unit of work, or indexes dropped before reopening. Each run has a
 * temporary folder of its own, so no rows pass between tests.
 */
#include "catalog/catalog.h"
#include "catalog/catalogtransaction.h"
#include "search/duplicates.h"
#include "support/catalogfixtures.h"

#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A catalog written from lines "disk name size" for a file in A:\ and "disk archive/name size"
// for an entry of that archive (the archive a file of its own on that disk), "disk archive/name
// size crc" for an entry whose archive records its CRC; the groups found as "name size: disk
// path, ..." with an entry's path followed by its archive and its CRC when known, and the group's
// CRC after its size when it has one.
class TestDuplicates final : public QObject
{
    Q_OBJECT

private slots:
    // The expected lines are compared in order, so they also fix how groups and copies are sorted.
    // The name in a line is spelled as in that group's first copy.
    void groups_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("one name and size on two disks")
            << QStringList{"Games README.TXT 10", "Tools README.TXT 10", "Tools OTHER.TXT 10"}
            << QStringList{"README.TXT 10: Games A:\\, Tools A:\\"};
        QTest::newRow("one name of two sizes")
            << QStringList{"Games README.TXT 10", "Tools README.TXT 11"} << QStringList{};
        QTest::newRow("letter case, also outside A to Z")
            << QStringList{"Games \u00c9T\u00c9.TXT 5", "Tools \u00e9t\u00e9.txt 5", "Games Readme 1", "Tools README 1"}
            << QStringList{"Readme 1: Games A:\\, Tools A:\\", "\u00c9T\u00c9.TXT 5: Games A:\\, Tools A:\\"};
        // Three copies match here, two files and one entry, yet all lie on Games; a group needs
        // two different disks.
        QTest::newRow("twice on one disk is no duplicate")
            << QStringList{"Games README.TXT 10", "Games readme.txt 10", "Games DOOM.ZIP/README.TXT 10"}
            << QStringList{};
        QTest::newRow("an entry and a file")
            << QStringList{"Games DOOM.ZIP/setup.exe 300", "Tools SETUP.EXE 300", "Tools TOOLS.ZIP/x 1"}
            << QStringList{"setup.exe 300: Games A:\\ DOOM.ZIP, Tools A:\\"};
        // B.TXT has three copies and A.TXT two, so B.TXT leads against the order of names. Inside
        // a group the copies go by disk name: Music stands before Tools though Tools was added
        // first.
        QTest::newRow("three disks, the largest group first")
            << QStringList{"Games B.TXT 2", "Tools B.TXT 2", "Music b.txt 2", "Games A.TXT 1", "Music A.TXT 1"}
            << QStringList{"B.TXT 2: Games A:\\, Music A:\\, Tools A:\\", "A.TXT 1: Games A:\\, Music A:\\"};
        // U+212A lies outside ASCII but its lower-case form is the plain letter k, so a comparison
        // that folds only A to Z would miss this pair.
        QTest::newRow("the Kelvin sign folds to k") << QStringList{"Games \u212a.TXT 4", "Tools k.txt 4"}
                                                    << QStringList{"\u212a.TXT 4: Games A:\\, Tools A:\\"};
        QTest::newRow("the Kelvin sign and a pair of k's: one group")
            << QStringList{"Games \u212a.TXT 4", "Tools k.txt 4", "Music K.TXT 4"}
            << QStringList{"\u212a.TXT 4: Games A:\\, Music A:\\, Tools A:\\"};
        QTest::newRow("one CRC on two disks")
            << QStringList{"Games A.ZIP/x.txt 10 1A2B3C4D", "Tools B.ZIP/X.TXT 10 1A2B3C4D"}
            << QStringList{"x.txt 10 1A2B3C4D: Games A:\\ A.ZIP 1A2B3C4D, Tools A:\\ B.ZIP 1A2B3C4D"};
        // Different CRCs are different data: each CRC is a group of its own, on one disk alone here.
        QTest::newRow("same name and size, different CRCs")
            << QStringList{"Games A.ZIP/x.txt 10 00000001", "Tools B.ZIP/x.txt 10 00000002"} << QStringList{};
        // Five entries of one name and size split by CRC into three copies and two. Games is
        // listed twice in the first group, for A.ZIP and D.ZIP, because Music supplies the second
        // disk.
        QTest::newRow("different CRCs, each on two disks")
            << QStringList{"Games A.ZIP/x.txt 10 00000001", "Tools B.ZIP/x.txt 10 00000002",
                           "Music C.ZIP/x.txt 10 00000002", "Games D.ZIP/x.txt 10 00000001",
                           "Music E.ZIP/x.txt 10 00000001"}
            << QStringList{"x.txt 10 00000001: Games A:\\ A.ZIP 00000001, Games A:\\ D.ZIP 00000001, "
                           "Music A:\\ E.ZIP 00000001",
                           "x.txt 10 00000002: Music A:\\ C.ZIP 00000002, Tools A:\\ B.ZIP 00000002"};
        // A file on a disk, or an entry of an archive that records no CRC, may be either.
        QTest::newRow("one CRC unknown: together")
            << QStringList{"Games A.ZIP/x.txt 10 FFFFFFFF", "Tools X.TXT 10"}
            << QStringList{"x.txt 10 FFFFFFFF: Games A:\\ A.ZIP FFFFFFFF, Tools A:\\"};
        // Each CRC is on one disk only, so the two Music copies without a CRC give each group its
        // second disk. They are listed in both groups, making three copies each, and the lower CRC
        // then comes first.
        QTest::newRow("an unknown CRC in each group of two CRCs")
            << QStringList{"Games A.ZIP/x.txt 10 00000001", "Tools B.ZIP/x.txt 10 00000002", "Music X.TXT 10",
                           "Music ARC.ARC/x.txt 10"}
            << QStringList{"x.txt 10 00000001: Games A:\\ A.ZIP 00000001, Music A:\\ ARC.ARC, Music A:\\",
                           "x.txt 10 00000002: Music A:\\ ARC.ARC, Music A:\\, Tools A:\\ B.ZIP 00000002"};
    }
    void groups()
    {
        QFETCH(QStringList, rows);
        QTemporaryDir folder;
        // Locals are destroyed in reverse order, so the catalog goes before the temporary folder
        // that holds its file is removed.
        auto catalog = Catalog::create(folder.filePath(QStringLiteral("catalog.mdb")));
        QHash<QString, qint64> disks;
        QHash<QString, qint64> archives;
        for (const QString &line : rows) {
            const QStringList fields = line.split(QLatin1Char(' '));
            const QString &diskName = fields.at(0);
            // A disk is added at its first mention and its ID reused, so that two rows for Games
            // lie on one disk.
            if (!disks.contains(diskName)) {
                disks.insert(diskName, catalog->addDisk({0, diskName, {}, {}, 0, {}}));
            }
            const qint64 disk = disks.value(diskName);
            const qint64 size = fields.at(2).toLongLong();
            const QStringList names = fields.at(1).split(QLatin1Char('/'));
            if (names.size() == 1) {
                catalog->addFile({0, disk, names.at(0), QStringLiteral("A:\\"), size, {}, true, false, {}});
                continue;
            }
            // The disk is part of the key because an archive belongs to one disk: Games/A.ZIP and
            // Tools/A.ZIP would be two archives.
            const QString archiveKey = diskName + QLatin1Char('/') + names.at(0);
            if (!archives.contains(archiveKey)) {
                // The archive is a file with a size of its own, 1000, so archives of one name on
                // two disks would form a group too. The rows avoid this by using different archive
                // names on different disks.
                archives.insert(
                    archiveKey,
                    catalog->addFile({0, disk, names.at(0), QStringLiteral("A:\\"), 1000, {}, true, true, {}}));
            }
            ZipEntryRecord entry;
            entry.FileID = archives.value(archiveKey);
            entry.ItemFileName = names.at(1);
            entry.ItemUncompressed = size;
            if (fields.size() > 3) {
                bool hex = false;
                entry.ItemCRC = fields.at(3).toUInt(&hex, 16);
                // A field that is not hexadecimal ends the test here instead of being written as
                // zero.
                QVERIFY(hex);
            }
            addZipEntry(*catalog, entry);
        }

        QStringList found;
        for (const DuplicateGroup &group : findDuplicates(*catalog)) {
            QStringList copies;
            for (const DuplicateCopy &copy : group.copies) {
                QCOMPARE(copy.hit.diskId, disks.value(copy.diskName));
                copies.append(
                    copy.diskName + QLatin1Char(' ') + copy.path +
                    (copy.hit.kind == SearchHit::ZipEntry ? QLatin1Char(' ') + copy.hit.container : QString()) +
                    (copy.crc ? QLatin1Char(' ') + crcText(copy.crc) : QString()));
            }
            // The third marker brings its own leading space or is empty, giving "x.txt 10
            // 00000001:" with a CRC and "README.TXT 10:" without one.
            found.append(QStringLiteral("%1 %2%3: %4")
                             .arg(group.name)
                             .arg(group.size)
                             .arg(group.crc ? QLatin1Char(' ') + crcText(group.crc) : QString())
                             .arg(copies.join(", ")));
        }
        QTEST(found, "groups");
    }

    // More copies among archive entries than are read at once: each entry keeps its own CRC, in
    // the last short batch too, and the entry without one has none.
    void manyEntries_keepTheirCrcs()
    {
        QTemporaryDir folder;
        auto catalog = Catalog::create(folder.filePath(QStringLiteral("catalog.mdb")));
        constexpr int pairs = 450;
        for (const QString &diskName : {QStringLiteral("Games"), QStringLiteral("Tools")}) {
            const qint64 disk = catalog->addDisk({0, diskName, {}, {}, 0, {}});
            // Games.ZIP and Tools.ZIP are equal in size but not in name; under one shared name the
            // archives themselves would be group 451.
            const qint64 archive = catalog->addFile(
                {0, disk, diskName + QStringLiteral(".ZIP"), QStringLiteral("A:\\"), 1000, {}, true, true, {}});
            for (int i = 0; i < pairs; ++i) {
                ZipEntryRecord entry;
                entry.FileID = archive;
                entry.ItemFileName = QStringLiteral("x%1.txt").arg(i);
                // The size doubles as the index, so the checks below can work out a group's name
                // and CRC from its size, whatever order the groups come in.
                entry.ItemUncompressed = i;
                if (i != 0) {
                    // The factor repeats the index in both halves of the number: 1 gives 00010001
                    // and 449, the last, gives 01C101C1. The values differ for each index and fit
                    // in 32 bits.
                    entry.ItemCRC = quint32(i) * 0x10001u;
                }
                addZipEntry(*catalog, entry);
            }
        }

        const QList<DuplicateGroup> groups = findDuplicates(*catalog);
        QCOMPARE(groups.size(), pairs);
        for (const DuplicateGroup &group : groups) {
            const std::optional<quint32> crc =
                group.size == 0 ? std::nullopt : std::optional<quint32>(quint32(group.size) * 0x10001u);
            QCOMPARE(group.name, QStringLiteral("x%1.txt").arg(group.size));
            QCOMPARE(group.crc, crc);
            QCOMPARE(group.copies.size(), 2);
            for (const DuplicateCopy &copy : group.copies) {
                QCOMPARE(copy.crc, crc);
            }
        }
    }

    // Many names, each a file on one disk and an entry in other letters on another: the catalog is
    // read in ranges of names, and each pair is one group whichever range its name falls in.
    void manyNames_eachPairOneGroup()
    {
        QTemporaryDir folder;
        auto catalog = Catalog::create(folder.filePath(QStringLiteral("catalog.mdb")));
        const qint64 games = catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
        const qint64 tools = catalog->addDisk({0, QStringLiteral("Tools"), {}, {}, 0, {}});
        const qint64 archive =
            catalog->addFile({0, tools, QStringLiteral("ALL.ZIP"), QStringLiteral("A:\\"), 1000, {}, true, true, {}});
        constexpr int names = 300;
        CatalogTransaction rows(*catalog);
        for (int i = 0; i < names; ++i) {
            // Three padded digits make the order of names that of the numbers, N002 before N010.
            // All groups have two copies, so the name decides their order and group i below is
            // name i.
            const QString name = QStringLiteral("N%1.TXT").arg(i, 3, 10, QLatin1Char('0'));
            // Only seven sizes occur, so N000 and N007 both have size 0; equal size alone must not
            // join them, and empty files still count as duplicates.
            catalog->addFile({0, games, name, QStringLiteral("A:\\"), i % 7, {}, true, false, {}});
            ZipEntryRecord entry;
            entry.FileID = archive;
            entry.ItemFileName = name.toLower();
            entry.ItemUncompressed = i % 7;
            addZipEntry(*catalog, entry);
        }
        rows.commit();

        const QList<DuplicateGroup> groups = findDuplicates(*catalog);
        QCOMPARE(groups.size(), names);
        for (int i = 0; i < names; ++i) {
            const DuplicateGroup &group = groups.at(i);
            QCOMPARE(group.name, QStringLiteral("N%1.TXT").arg(i, 3, 10, QLatin1Char('0')));
            QCOMPARE(group.size, i % 7);
            QCOMPARE(group.copies.size(), 2);
            // Games sorts before Tools, so the file comes first and gives the group its upper-case
            // name, while the entry's hit keeps its own lower-case spelling.
            QCOMPARE(group.copies.at(0).hit.kind, SearchHit::File);
            QCOMPARE(group.copies.at(1).hit.kind, SearchHit::ZipEntry);
            QCOMPARE(group.copies.at(1).hit.name, group.name.toLower());
        }
    }

    // Inside a unit of work the search sees what that work has written and not yet kept.
    void insideUnitOfWork_seesItsRows()
    {
        QTemporaryDir folder;
        auto catalog = Catalog::create(folder.filePath(QStringLiteral("catalog.mdb")));
        CatalogTransaction work(*catalog);
        const qint64 games = catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
        const qint64 tools = catalog->addDisk({0, QStringLiteral("Tools"), {}, {}, 0, {}});
        catalog->addFile({0, games, QStringLiteral("README"), QStringLiteral("A:\\"), 5, {}, true, false, {}});
        catalog->addFile({0, tools, QStringLiteral("readme"), QStringLiteral("A:\\"), 5, {}, true, false, {}});

        // SQLite normally hides uncommitted rows from other connections, so the search has to read
        // through the connection that wrote them to find this pair.
        const QList<DuplicateGroup> groups = findDuplicates(*catalog);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().copies.size(), 2);
        work.commit();
    }

    // A catalog made before the name and size indexes gains them when opened, its rows kept.
    void olderCatalog_gainsTheIndexes()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("catalog.mdb"));
        {
            // The inner scope destroys the first catalog before the path is opened again, so the
            // second one starts from the file alone.
            auto catalog = Catalog::create(path);
            const qint64 games = catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
            const qint64 tools = catalog->addDisk({0, QStringLiteral("Tools"), {}, {}, 0, {}});
            catalog->addFile({0, games, QStringLiteral("README"), QStringLiteral("A:\\"), 5, {}, true, false, {}});
            catalog->addFile({0, tools, QStringLiteral("readme"), QStringLiteral("A:\\"), 5, {}, true, false, {}});
            QSqlQuery drop(catalog->database());
            QVERIFY(drop.exec(QStringLiteral("DROP INDEX FilesByNameSize")));
            QVERIFY(drop.exec(QStringLiteral("DROP INDEX ZipInfoByNameSize")));
        }
        auto catalog = Catalog::open(path);
        QSqlQuery indexes(catalog->database());
        // Asked before findDuplicates runs, so opening the catalog must already have made the
        // indexes. ORDER BY fixes their order for the comparison.
        QVERIFY(
            indexes.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%ByNameSize' ORDER BY name")));
        QStringList names;
        while (indexes.next()) {
            names.append(indexes.value(0).toString());
        }
        QCOMPARE(names, (QStringList{"FilesByNameSize", "ZipInfoByNameSize"}));
        const QList<DuplicateGroup> groups = findDuplicates(*catalog);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().copies.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
