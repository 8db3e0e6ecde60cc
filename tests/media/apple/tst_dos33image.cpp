/*
 * Builds a small DOS 3.3 diskette in memory, stores it under a temporary folder and checks what
 * Dos33Image and openDos33Image make of it. Expected names, sizes and free sectors are written out
 * by hand, so they depend on the exact files disk() puts on the diskette. Rows made by the _data
 * slots are fetched by column name in the slot of the same name, so both must agree on names and
 * types. Damage rows carry a function that changes the image's bytes, the step that must fail and
 * the message it must give.
 */
#include "media/apple/dos33image.h"
#include "media/apple/prodosimage.h"
#include "support/damagedmedium.h"
#include "support/diskimages.h"
#include "support/dos33writer.h"
#include "support/fuzzseeds.h"
#include "support/prodoswriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
// Lets QTest hold a Patch in a data column and QFETCH take it out again.
Q_DECLARE_METATYPE(Patch)

namespace {

QByteArray patterned(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // i * 7 alone repeats every 256 bytes, which would make all sectors alike; i / 253 shifts
        // each one. Byte 0 is 0 and byte 256 is 1792 + 1, stored as 1, so sectors read in the
        // wrong order show up.
        bytes[i] = char(i * 7 + i / 253);
    }
    return bytes;
}

// A program, a text file of several sectors and two files of one name.
QByteArray disk()
{
    // HELLO must stay first: the damage rows patch the catalog's first entry.
    return Dos33Writer::write({{"HELLO", "10 PRINT", 0x02},
                               {"MY NOTES", patterned(3000), 0x00},
                               {"GAME", patterned(600)},
                               {"GAME", "again"}});
}

} // namespace

// DOS 3.3 diskettes written by test support from the format's description, in both sector
// orders, and byte-patched damage.
class TestDos33Image final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes) const
    {
        return writeSeededImage(m_dir.filePath(name), bytes);
    }

private Q_SLOTS:
    void catalog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("prodosOrder");
        QTest::newRow("DOS order") << "disk.dsk" << false;
        QTest::newRow("ProDOS order, told by the catalog") << "disk.bin" << true;
    }

    // The catalog's files with the sectors CATALOG counts (their lists' among them), the contents
    // in whole sectors, the volume number and free sectors, in either sector order.
    void catalog()
    {
        QFETCH(QString, name);
        QFETCH(bool, prodosOrder);
        const QByteArray dos = disk();
        Dos33Image image(write(name, prodosOrder ? ProdosWriter::fromDosOrder(dos) : dos));
        QCOMPARE(image.prodosOrder(), prodosOrder);
        QStringList files;
        for (const MediumEntry &entry : image.list({})) {
            files.append(QStringLiteral("%1 %2").arg(entry.name).arg(entry.size));
        }
        QCOMPARE(files, (QStringList{"HELLO 512", "MY NOTES 3328", "GAME 1024", "GAME~2 512"}));
        // 3000 bytes fill 12 sectors of 256, or 3072 bytes, so 72 zeros follow the text; the
        // list's sector makes the size 13 * 256 = 3328.
        QCOMPARE(image.open(QStringLiteral("MY NOTES"))->readAll(), patterned(3000) + QByteArray(72, '\0'));
        QCOMPARE(image.open(QStringLiteral("GAME~2"))->read(5), QByteArray("again"));
        QCOMPARE(image.volumeIdentity().serial, QStringLiteral("254"));
        // 35 tracks of 16 sectors, less DOS's track 0, the catalog's track 17 and the files'
        // 2 + 13 + 4 + 2.
        QCOMPARE(image.freeSectors(), 560 - 32 - 21);
    }

    // Neither reader takes the other's diskette.
    void prodosIsNoDos33()
    {
        const QString dos33 = write(QStringLiteral("dos33.dsk"), disk());
        QVERIFY(!openProdosImage(dos33));
        // 280 blocks of 512 bytes are as long as 560 sectors of 256, so the size cannot tell the
        // two kinds apart.
        const QString prodos = write(QStringLiteral("prodos.dsk"),
                                     ProdosWriter::toDosOrder(ProdosWriter::write({"P", 280, QDateTime(), {}})));
        QVERIFY(!openDos33Image(prodos));
        const std::optional<OpenedMedium> opened = openDos33Image(dos33);
        QVERIFY(opened);
        QCOMPARE(opened->format + u' ' + opened->capacity, QStringLiteral("Apple DOS 3.3 140 KB"));
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        // Track 17 sector 15 starts at 287 * 256 = 73472. The patches run after this function has
        // returned, so they capture these offsets by value.
        const qsizetype catalog = (17 * 16 + 15) * 256;
        const qsizetype hello = catalog + 0x0B; // HELLO's entry, the first
        QTest::newRow("no volume table") << Patch([](QByteArray &b) { b[17 * 16 * 256 + 3] = 2; }) << "open"
                                         << "is not a DOS 3.3 diskette image.";
        // Only the link's sector changes; its track is already 17, so the sector now names itself.
        QTest::newRow("catalog loops")
            << Patch([=](QByteArray &b) { b[catalog + 2] = 15; }) << "list "
            << "The catalog of %1 is damaged: its chain of sectors returns to track 17 sector 15.";
        QTest::newRow("catalog leaves the disk")
            << Patch([=](QByteArray &b) { b[catalog + 1] = 40; }) << "list "
            << "The catalog of %1 is damaged: track 40 sector 14 lies outside the disk.";
        QTest::newRow("list leaves the disk")
            << Patch([=](QByteArray &b) { b[hello] = 36; }) << "read HELLO"
            << "The file HELLO in %1 is damaged: track 36 sector 15 lies outside the disk.";
        // Bytes 1 and 2 of the list link to the next one; here they get the list's own track and
        // sector from HELLO's entry.
        QTest::newRow("list loops") << Patch([=](QByteArray &b) {
            const qsizetype list = (uchar(b[hello]) * 16 + uchar(b[hello + 1])) * 256;
            b[list + 1] = b[hello];
            b[list + 2] = b[hello + 1];
        }) << "read HELLO"
                                    << "The file HELLO in %1 is damaged: its chain of sectors returns to";
        QTest::newRow("data sector outside the disk")
            << Patch([=](QByteArray &b) {
                   // uchar keeps a byte above 127 from becoming a negative offset.
                   const qsizetype list = (uchar(b[hello]) * 16 + uchar(b[hello + 1])) * 256;
                   // Sector of the list's first track and sector pair; a track's sectors run from
                   // 0 to 15, so 16 is the first one outside.
                   b[list + 0x0D] = 16;
               })
            << "read HELLO"
            << "The file HELLO in %1 is damaged: track 18 sector 16 lies outside";
    }

    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QByteArray bytes = disk();
        patch(bytes);
        const QString path = write(QStringLiteral("damaged.dsk"), bytes);
        // The image is constructed inside the lambda, so an exception from opening it arises where
        // the lambda is called, not here.
        verifyDamage([&] { return std::make_unique<Dos33Image>(path); }, failing, message, path);
    }
};

QTEST_GUILESS_MAIN(TestDos33Image)
#include "tst_dos33image.moc"
