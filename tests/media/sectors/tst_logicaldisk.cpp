/*
 * Builds a FAT diskette image with mtools, recasts its bytes as the tracks and sectors of a dump,
 * and checks that LogicalDisk puts them back into one run of sectors that FatImage can read. The
 * raw image made once in initTestCase is the reference: each test converts it through tracksOf or
 * withSector, spoils a part where damage is wanted, and compares sizes, bytes, quality counts or
 * error texts. The two sector positions worked out at setup tell the damage test where to strike.
 * The last test turns to dumps that must be refused outright.
 */
#include "media/fat/fatimage.h"
#include "media/sectors/logicaldisk.h"
#include "media/sectors/sectordisk.h"
#include "support/diskimages.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace DiskImages;

namespace {

// A 720 KB diskette's tracks as a dump would hold them, 9 sectors of 512 bytes each, in the
// interleaved order a drive meets them.
SectorDisk tracksOf(const QByteArray &raw)
{
    // The name given here turns up in the error texts that damage(), missingTrack_isAHole() and
    // refusals() compare, so changing it breaks them.
    SectorDisk disk(QStringLiteral("test.imd"));
    disk.container = QStringLiteral("Test 1.0");
    disk.comment = QStringLiteral("made by the test");
    // Sector IDs start at 1, hence the "id - 1" in the offset below. Since this order is not
    // ascending, a reader that merely joined the sectors as they come would fail
    // layout_givesTheRawImage().
    static constexpr std::array order{1, 6, 2, 7, 3, 8, 4, 9, 5};
    for (int cylinder = 0; cylinder < 80; ++cylinder) {
        for (int head = 0; head < 2; ++head) {
            Track track{cylinder, head, Encoding::MFM, 250, {}};
            for (const int id : order) {
                // Both heads of a cylinder come before the next cylinder. Cylinder 1, head 0,
                // sector 6 is (2 * 9 + 5) = 23, so its bytes start at 23 * 512 = 11776.
                const qsizetype at = ((cylinder * 2 + head) * 9 + id - 1) * 512;
                track.sectors.append({cylinder, head, id, raw.sliced(at, 512), SectorStatus::Good});
            }
            disk.addTrack(track);
        }
    }
    return disk;
}

// The same disk with the sector of that number (0 the boot sector) given another status; a
// missing sector loses its data.
SectorDisk withSector(const QByteArray &raw, qint64 number, SectorStatus status)
{
    const SectorDisk good = tracksOf(raw);
    SectorDisk disk(good.name());
    disk.container = good.container;
    // Each track is taken by value, as the copy is altered before it goes into the new disk.
    for (Track track : good.tracks()) {
        for (Sector &sector : track.sectors) {
            // The same numbering as in tracksOf(), counted in sectors instead of bytes, so
            // m_dataSector and m_gamesSector can be passed as they are.
            if (((sector.cylinder * 2 + sector.head) * 9 + sector.id - 1) == number) {
                sector.status = status;
                // Other statuses keep the right bytes under a bad mark, which is why damage() can
                // still expect DATA.BIN's full content after a CRC error.
                if (status == SectorStatus::Missing) {
                    sector.data.clear();
                }
            }
        }
        disk.addTrack(track);
    }
    return disk;
}

// A failed read gives an empty array, which cannot equal the raw image, so the caller's one
// comparison covers failure too.
QByteArray readAll(LogicalDisk &disk)
{
    QByteArray bytes(disk.size(), Qt::Uninitialized);
    return disk.read(0, bytes.data(), bytes.size()) ? bytes : QByteArray();
}

// The pointer leads into the caller's list: keep that list alive and unchanged while using it, and
// don't pass a temporary. Null if no entry has the name.
const MediumEntry *entryNamed(const QList<MediumEntry> &entries, const QString &name)
{
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(), [&](const MediumEntry &e) { return e.name == name; });
    return found == entries.cend() ? nullptr : &*found;
}

} // namespace

class TestLogicalDisk final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The whole image, kept in memory as the source of every dump; the tests only copy from it.
    QByteArray m_raw;
    // Where the test's files lie, in sectors: DATA.BIN's data and the folder GAMES's own sector.
    qint64 m_dataSector = 0;
    qint64 m_gamesSector = 0;

private Q_SLOTS:
    // DATA.BIN's 5000 bytes take ten sectors, so the sector after its first one surely holds file
    // data for damage() to spoil.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString image = m_dir.filePath(QStringLiteral("raw.img"));
        QByteArray data(5000, 'd');
        writeFile(m_dir.filePath(QStringLiteral("DATA.BIN")), data);
        writeFile(m_dir.filePath(QStringLiteral("README.TXT")), "read me");
        QVERIFY(buildImage(image, {{"mformat", "-C", "-f", "720", "::"},
                                   {"mcopy", m_dir.filePath("DATA.BIN"), "::DATA.BIN"},
                                   {"mmd", "::GAMES"},
                                   {"mcopy", m_dir.filePath("README.TXT"), "::GAMES/README.TXT"}}));
        m_raw = readFile(image);
        // 80 cylinders * 2 heads * 9 sectors * 512 bytes. tracksOf() slices by this geometry and
        // would run past the end of a shorter image.
        QCOMPARE(m_raw.size(), 737280);
        // A 720 KB diskette: the data area starts at sector 14, clusters of two sectors.
        const qsizetype root = 7 * 512;
        // Cluster numbers start at 2, so cluster 2 lies at sector 14 and cluster 5 would lie at 14
        // + 3 * 2 = 20. The name is searched as the directory stores it, padded to 8 + 3
        // characters without a dot.
        m_dataSector = 14 + (firstCluster(m_raw, entryOffset(m_raw, root, "DATA    BIN")) - 2) * 2;
        m_gamesSector = 14 + (firstCluster(m_raw, entryOffset(m_raw, root, "GAMES      ")) - 2) * 2;
    }

    // The sectors read in the order of the disk, not of the dump; the file system reads as it
    // reads the raw image.
    void layout_givesTheRawImage()
    {
        LogicalDisk disk(tracksOf(m_raw));
        QCOMPARE(disk.size(), m_raw.size());
        QVERIFY(readAll(disk) == m_raw);
        QVERIFY(!disk.hasBadSectors());
        const DumpQuality quality = disk.quality();
        QCOMPARE(quality.container, QStringLiteral("Test 1.0"));
        QCOMPARE(quality.comment, QStringLiteral("made by the test"));
        QCOMPARE(quality.geometry, QStringLiteral("80 x 2 x 9 x 512, MFM, 250 kbit/s"));
        QCOMPARE(quality.good, 1440);
        QCOMPARE(quality.crcErrors + quality.missing + quality.deleted + quality.weak, 0);

        // Shared, so that the disk's own quality can still be asked for below and compared with
        // what the file system passes on.
        auto fromDump = std::make_shared<LogicalDisk>(tracksOf(m_raw));
        FatImage decoded(fromDump);
        FatImage raw(m_dir.filePath(QStringLiteral("raw.img")));
        QCOMPARE(decoded.volumeIdentity(), raw.volumeIdentity());
        QCOMPARE(decoded.list(QString()).size(), raw.list(QString()).size());
        QCOMPARE(decoded.open(QStringLiteral("DATA.BIN"))->readAll(), QByteArray(5000, 'd'));
        QCOMPARE(decoded.dumpQuality(), fromDump->quality());
        QVERIFY(raw.dumpQuality().isEmpty());
    }

    // Each row spoils a single sector. Header and data CRC errors share one count, and a deleted
    // sector is counted without being bad.
    void damage_data()
    {
        QTest::addColumn<int>("which"); // 0 DATA.BIN's second sector, 1 GAMES's sector
        QTest::addColumn<SectorStatus>("status");
        QTest::addColumn<int>("badSectors");    // DATA.BIN's
        QTest::addColumn<bool>("fileOpens");    // DATA.BIN
        QTest::addColumn<bool>("folderLists");  // GAMES
        QTest::addColumn<QList<int>>("counts"); // crc, missing, deleted, weak
        QTest::newRow("data CRC error in a file")
            << 0 << SectorStatus::DataCrcError << 1 << true << true << QList<int>{1, 0, 0, 0};
        QTest::newRow("header CRC error")
            << 0 << SectorStatus::HeaderCrcError << 1 << true << true << QList<int>{1, 0, 0, 0};
        QTest::newRow("weak sector in a file")
            << 0 << SectorStatus::Weak << 1 << true << true << QList<int>{0, 0, 0, 1};
        QTest::newRow("deleted data is good data")
            << 0 << SectorStatus::DeletedData << 0 << true << true << QList<int>{0, 0, 1, 0};
        QTest::newRow("missing sector of a file")
            << 0 << SectorStatus::Missing << 1 << false << true << QList<int>{0, 1, 0, 0};
        QTest::newRow("missing sector of a folder")
            << 1 << SectorStatus::Missing << 0 << true << false << QList<int>{0, 1, 0, 0};
        QTest::newRow("CRC error in a folder")
            << 1 << SectorStatus::DataCrcError << 0 << true << true << QList<int>{1, 0, 0, 0};
    }

    // What a damaged sector does to the file or folder on it: a hole is never read as data.
    void damage()
    {
        QFETCH(int, which);
        QFETCH(SectorStatus, status);
        QFETCH(int, badSectors);
        QFETCH(bool, fileOpens);
        QFETCH(bool, folderLists);
        QFETCH(QList<int>, counts);
        // The second sector of DATA.BIN's first cluster, so the damage lies inside a cluster and
        // not at its start.
        const qint64 sector = which == 0 ? m_dataSector + 1 : m_gamesSector;
        auto disk = std::make_shared<LogicalDisk>(withSector(m_raw, sector, status));
        const DumpQuality quality = disk->quality();
        QCOMPARE((QList<int>{quality.crcErrors, quality.missing, quality.deleted, quality.weak}), counts);
        // 1440 less the one altered; deleted data leaves the good count as well, though it reads
        // normally.
        QCOMPARE(quality.good, 1439);
        QCOMPARE(disk->status(sector), status);

        FatImage fat(disk);
        const QList<MediumEntry> root = fat.list(QString());
        const MediumEntry *data = entryNamed(root, QStringLiteral("DATA.BIN"));
        QVERIFY(data);
        QCOMPARE(data->badSectors, badSectors);
        // Zero even in the rows that spoil the folder's own sector: that damage shows in listing
        // GAMES, not in its entry.
        QCOMPARE(entryNamed(root, QStringLiteral("GAMES"))->badSectors, 0);
        if (fileOpens) {
            QCOMPARE(fat.open(QStringLiteral("DATA.BIN"))->readAll(), QByteArray(5000, 'd'));
        } else {
            // The refusal comes from open() itself, before any byte is read.
            QVERIFY_THROWS_EXCEPTION(MediumError, fat.open(QStringLiteral("DATA.BIN")));
        }
        if (folderLists) {
            QCOMPARE(fat.list(QStringLiteral("GAMES")).size(), 1);
        } else {
            // Caught by hand because the message is compared too; QFAIL leaves the test if nothing
            // is thrown.
            try {
                fat.list(QStringLiteral("GAMES"));
                QFAIL("a folder on a missing sector listed");
            } catch (const MediumError &e) {
                QCOMPARE(e.text(), QStringLiteral("The folder GAMES in test.imd is damaged."));
            }
        }
    }

    // A track the dump lacks is a run of missing sectors; the disk keeps its size.
    void missingTrack_isAHole()
    {
        const SectorDisk whole = tracksOf(m_raw);
        SectorDisk cut(whole.name());
        for (const Track &track : whole.tracks()) {
            if (track.cylinder != 40 || track.head != 1) {
                cut.addTrack(track);
            }
        }
        LogicalDisk disk(cut);
        QCOMPARE(disk.size(), m_raw.size());
        QCOMPARE(disk.quality().missing, 9);
        QByteArray sector(512, Qt::Uninitialized);
        // Track 40 * 2 + 1 = 81 starts at sector 729, byte 373248.
        const qint64 hole = (40 * 2 + 1) * 9 * 512;
        // One sector into the hole, so the error must name sector 2, not the track's first.
        QVERIFY(!disk.read(hole + 512, sector.data(), 512));
        QCOMPARE(disk.errorString(), QStringLiteral("test.imd: sector 2 of cylinder 40, head 1 is missing"));
        QVERIFY(disk.read(hole - 512, sector.data(), 512));
        // The range starts one sector before the hole: one good sector, then two missing ones.
        QCOMPARE(disk.badSectors(hole - 512, 3 * 512), 2);
    }

    // A dump whose boot sector is missing is refused by name; one that describes far more than
    // a diskette holds is refused before its bytes are laid out.
    void refusals()
    {
        auto noBoot = std::make_shared<LogicalDisk>(withSector(m_raw, 0, SectorStatus::Missing));
        try {
            FatImage fat(noBoot);
            QFAIL("a disk without its boot sector opened");
        } catch (const MediumError &e) {
            QVERIFY2(e.text().startsWith(QLatin1String("Cannot read the boot sector of test.imd")),
                     qPrintable(e.text()));
        }
        // Two tracks, one far out: 256 cylinders of 255 sectors each.
        SectorDisk far(QStringLiteral("far.imd"));
        Track full{0, 0, Encoding::MFM, 0, {}};
        for (int id = 1; id <= 255; ++id) {
            full.sectors.append({0, 0, id, QByteArray(512, 'x'), SectorStatus::Good});
        }
        far.addTrack(full);
        // This track has no sectors and only stretches the geometry: 256 * 2 * 255 * 512 is about
        // 67 million bytes, while the dump holds 130560. The refusal must therefore rest on the
        // described size, not on the data present.
        far.addTrack({255, 1, Encoding::MFM, 0, {}});
        QVERIFY_THROWS_EXCEPTION(MediumError, LogicalDisk{far});
        SectorDisk huge(QStringLiteral("huge.imd"));
        const Track track{0, 0, Encoding::MFM, 0, QList<Sector>(255, Sector{0, 0, 1, QByteArray(8192, 'x')})};
        // Here addTrack() does the refusing, somewhere within the loop: a track carries 255 * 8192
        // = 2088960 bytes, and a hundred would come to some 209 million.
        QVERIFY_THROWS_EXCEPTION(MediumError, for (int i = 0; i < 100; ++i) huge.addTrack(track));
        // A dump without any track gives no geometry to lay out and is refused as well.
        QVERIFY_THROWS_EXCEPTION(MediumError, LogicalDisk{SectorDisk(QStringLiteral("empty.imd"))});
    }
};

// Runs without a display. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestLogicalDisk)
#include "tst_logicaldisk.moc"
