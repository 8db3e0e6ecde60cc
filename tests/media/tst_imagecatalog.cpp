#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/diskupdate.h"
#include "logging/loggingcontext.h"
#include "logging/volumecheck.h"
#include "media/images/diskimage.h"
#include "media/systemdrives.h"
#include "platform/countformat.h"
#include "platform/privateprofile.h"
#include "search/catalogsearch.h"
#include "search/searchhits.h"
#include "support/adfwriter.h"
#include "support/catalogfixtures.h"
#include "support/diskimages.h"
#include "support/dos33writer.h"
#include "support/prodoswriter.h"
#include "support/scriptedmessagebox.h"
#include "support/shellcommand.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Disk images of other machines' file systems, made by their own tools, through the drives as
// the program reads them: added, updated unchanged and searched like any diskette.
class TestImageCatalog final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString local(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DiskImages::writeFile(local(QStringLiteral("small")), QByteArray("\x01\x08hello world", 13));
        DiskImages::writeFile(local(QStringLiteral("large")), QByteArray(20000, 'x'));
    }

    void addUpdateSearch_data()
    {
        QTest::addColumn<QString>("image");
        // The shell's command making the image %1 in the test's folder, or the bytes of an image
        // that test support writes where no tool does.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("capacity");
        QTest::addColumn<qint64>("spaceKB");
        QTest::addColumn<QStringList>("files"); // "PATHNAME SIZE" as the rows record them, sorted
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("serial"); // a pattern
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("hits");
        // The ID's last letters are DOS's format: "2A" on a 1541, "3D" on a 1581. The 1581's
        // image is made as a .d81 and renamed, so that the reader knows it by its bytes alone.
        const QString cbmFiles =
            QStringLiteral("-f hello -w small -f notes -T SEQ -w large -N -f hello -w large -f '#c1 art' -T DEL -L");
        const QStringList cbmRows{"A:\\HELLO.PRG 254", "A:\\HELLO~2.PRG 20066", "A:\\NOTES.SEQ 20066",
                                  "A:\\♠ ART.DEL 0"};
        // 664 blocks on a 1541 and 3160 on a 1581, less the 1 + 79 + 79 the files take, of 254 bytes.
        QTest::newRow("Commodore 1541") << "c64.d64"
                                        << "cc1541 -m -n 'c64 games' -i 'g1 2a' " + cbmFiles + " %1" << QByteArray()
                                        << "C64 1541"
                                        << "170 KB" << qint64(505 * 254 / 1024) << cbmRows << "C64 GAMES"
                                        << "G1"
                                        << "*ART*" << QStringList{"♠ ART.DEL"};
        QTest::newRow("Commodore 1581 named as no disk")
            << "c64.img"
            << "cc1541 -m -n 'c64 games' -i 'g1 3d' " + cbmFiles + " made.d81 && mv made.d81 %1" << QByteArray()
            << "C64 1581"
            << "800 KB" << qint64(3001 * 254 / 1024) << cbmRows << "C64 GAMES"
            << "G1"
            << "hello*" << QStringList{"HELLO.PRG", "HELLO~2.PRG"};
        // The free bytes are those hvol reports of the volume. Named as a FAT diskette, read as HFS
        // by its bytes.
        QTest::newRow("Mac HFS named .dsk")
            << "mac.dsk"
            << "dd if=/dev/zero of=%1 bs=1024 count=800 2>/dev/null && hformat -l 'Mac Games' %1 >/dev/null && "
               "hmount %1 >/dev/null && hmkdir :Games ':Games:A/B' && hcopy -r small ':Read Me' && "
               "hcopy -r large ':Games:A/B:Level 1' && humount"
            << QByteArray() << "Mac HFS"
            << "800 KB" << qint64(782848 / 1024) << QStringList{"A:\\Games\\A/B\\Level 1 20000", "A:\\Read Me 13"}
            << "Mac Games"
            << "[0-9A-F]{8}"
            << "level*" << QStringList{"Level 1"};
        // A boot sector as TOS writes it (a branch, media byte F7), which the PC reader refuses.
        // 728,064 bytes free on hmsa's blank diskette, less 20 clusters of 1 KB for the file and
        // one for the folder.
        QTest::newRow("Atari ST named .img") << "atari.img"
                                             << "hmsa made.st ds >/dev/null && mv made.st %1 && mmd -i %1 ::GAMES && "
                                                "mcopy -i %1 large ::GAMES/LEVEL.DAT && "
                                                "printf '\\x60\\x38' | dd of=%1 bs=1 conv=notrunc 2>/dev/null && "
                                                "printf '\\xf7' | dd of=%1 bs=1 seek=21 conv=notrunc 2>/dev/null"
                                             << QByteArray() << "Atari ST"
                                             << "720 KB" << qint64((728064 - 21 * 1024) / 1024)
                                             << QStringList{"A:\\GAMES\\LEVEL.DAT 20000"} << QString() << "[0-9A-F]{6}"
                                             << "level*" << QStringList{"LEVEL.DAT"};
        // Named as a FAT diskette: the FAT reader refuses it, the CP/M reader takes it.
        QTest::newRow("CP/M Kaypro II named .img")
            << "kaypro.img"
            << "truncate -s 204800 %1 && mkfs.cpm -f kpii %1 && cpmcp -f kpii %1 small 0:small.com && "
               "cpmcp -f kpii %1 large 5:large.txt"
            << QByteArray() << "CP/M Kaypro II"
            << "191 KB" << qint64(191 - 1 - 20) << QStringList{"A:\\0:\\SMALL.COM 13", "A:\\5:\\LARGE.TXT 20000"}
            << QString() << QString() << "*.txt" << QStringList{"LARGE.TXT"};
        // A 5¼ ProDOS diskette in DOS 3.3's sector order, named as a FAT diskette.
        const QDateTime written(QDate(1987, 3, 14), QTime(12, 30));
        ProdosWriter::Volume prodos{"APPLE.GAMES", 280, written, {}};
        prodos.root = {{"STARTUP", false, "10 PRINT", written, {}},
                       {"GAMES", true, {}, written, {{"LEVEL.1", false, QByteArray(20000, 'x'), written, {}}}}};
        // 280 blocks, less 7 for the system, 1 for the folder, 1 for STARTUP and 40 + 1 for LEVEL.1.
        QTest::newRow("Apple ProDOS in DOS order named .dsk")
            << "apple.dsk" << QString() << ProdosWriter::toDosOrder(ProdosWriter::write(prodos)) << "Apple ProDOS"
            << "140 KB" << qint64((280 - 50) * 512 / 1024) << QStringList{"A:\\GAMES\\LEVEL.1 20000", "A:\\STARTUP 8"}
            << "APPLE.GAMES"
            << "198703141230"
            << "level*" << QStringList{"LEVEL.1"};
        // 496 sectors free on a new diskette, less the program's list and data sector.
        QTest::newRow("Apple DOS 3.3 named .dsk")
            << "dos.dsk" << QString() << Dos33Writer::write({{"HELLO", "10 PRINT", 0x02}}) << "Apple DOS 3.3"
            << "140 KB" << qint64((560 - 32 - 2) * 256 / 1024) << QStringList{"A:\\HELLO 512"} << QString() << "254"
            << "hello" << QStringList{"HELLO"};
        const QDateTime stamp(QDate(1991, 7, 1), QTime(9, 30));
        AdfWriter::Disk amiga{"Amiga Games", true, true, false, stamp, {}};
        amiga.root = {{"Startup", false, "run", stamp, "boots the game", {}},
                      {"Levels", true, {}, stamp, {}, {{"Level\xE9", false, QByteArray(20000, 'x'), stamp, {}, {}}}}};
        // 1,758 blocks, less the root, its bitmap, three headers and 1 + 40 data blocks, of 512 bytes.
        QTest::newRow("Amiga FFS") << "amiga.adf" << QString() << AdfWriter::write(amiga) << "Amiga DD"
                                   << "880 KB" << qint64((1758 - 46) * 512 / 1024)
                                   << QStringList{"A:\\Levels\\Level\u00E9 20000", "A:\\Startup 3"} << "Amiga Games"
                                   << "[0-9A-F]{4}-[0-9A-F]{3}-[0-9A-F]{3}"
                                   << "level*" << QStringList{"Level\u00E9"};
    }

    // The disk's format, capacity, free space, label and serial are the file system's; its files
    // are the rows; an update of the unchanged image writes nothing; a search finds its files.
    void addUpdateSearch()
    {
        QFETCH(QString, image);
        QFETCH(QString, command);
        QFETCH(QByteArray, written);
        QFETCH(QStringList, files);
        QFETCH(QString, serial);
        QFETCH(QStringList, hits);
        const QString path = local(image);
        QFile::remove(path);
        if (written.isEmpty()) {
            QVERIFY(runShell(command.arg(path), m_dir.path()));
        } else {
            DiskImages::writeFile(path, written);
        }

        const QString settings = local(QStringLiteral("voldex.ini"));
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), path));
        SystemDrives drives(settings, openDiskImage);
        drives.setEntry(2, QString());
        const std::unique_ptr<Catalog> catalog = Catalog::create(local(image + QStringLiteral(".mdb")));
        ScriptedMessageBox messages;
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};

        const std::optional<AddedDisk> added = addDiskToCatalog(context, QStringLiteral("Games"), false, true);
        QVERIFY(added);
        QCOMPARE(messages.shown(), {});
        const QList<DiskRecord> disks = catalog->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 1);
        QTEST(disks.first().Format, "format");
        QTEST(disks.first().Capacity, "capacity");
        QTEST(disks.first().SpaceAvailable, "spaceKB");
        QTEST(disks.first().VolumeLabel, "label");
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(serial))
                     .match(disks.first().VolumeSerial)
                     .hasMatch(),
                 qPrintable(disks.first().VolumeSerial));
        QStringList rows;
        for (const FileRecord &file : catalog->files(added->ID, FileOrder::Natural)) {
            rows.append(QStringLiteral("%1%2 %3").arg(file.FilePath, file.FileName).arg(file.FileSize));
        }
        rows.sort();
        QCOMPARE(rows, files);

        const QStringList before = dumpRows(*catalog);
        const std::optional<ConfirmListNames> lists = prepareUpdate(context, added->ID);
        QVERIFY(lists);
        QCOMPARE(lists->changed, QStringList());
        const UpdateDifferences differences = updateDifferences(*lists);
        QVERIFY(differences.added.isEmpty() && differences.removed.isEmpty());
        QCOMPARE(applyUpdate(context, added->ID, false), UpdateOutcome::Updated);
        QCOMPARE(dumpRows(*catalog), before);
        QCOMPARE(messages.shown(), {});

        QFETCH(QString, search);
        const SearchHits found = findHits(*catalog, {search, SearchField::Name});
        QStringList names;
        for (qsizetype i = 0; i < found.size(); ++i) {
            names.append(found.at(i).name);
        }
        names.sort();
        QCOMPARE(names, hits);
    }

    void unreadDisk_saysWhatItHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: not taken for a disk image at all
        QTest::newRow("an Amiga boot block at a Macintosh's size")
            << QByteArray("DOS\x01", 4) + QByteArray(819196, '\0')
            << "no file system Voldex reads: %1 bytes, the size of an 800 KB Macintosh diskette or a C64 1581 disk, "
               "beginning 'DOS\\x01'.";
        QTest::newRow("a blank 720 KB diskette")
            << QByteArray(737280, '\xF6') << "%1 bytes, the size of a 720 KB PC diskette, beginning '\\xf6";
        QTest::newRow("no disk's size") << QByteArray(5000, '\0') << QString();
    }

    // A file of a disk's size that no reader takes is named with what it holds; another is none.
    void unreadDisk_saysWhatItHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = local(QStringLiteral("unread.bin"));
        DiskImages::writeFile(path, bytes);
        try {
            QVERIFY(!openDiskImage(path));
            QVERIFY(message.isEmpty());
        } catch (const MediumError &error) {
            QVERIFY2(!message.isEmpty() && error.text().startsWith(path + QStringLiteral(": ")) &&
                         error.text().contains(message.arg(formatCount(bytes.size()))),
                     qPrintable(error.text()));
        }
    }

    void otherDiskette_isTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");  // the shell's commands making %1, the disk added
        QTest::addColumn<QString>("second"); // the other diskette of the same name put in its place
        QTest::addColumn<QString>("text");
        QTest::newRow("Commodore disks of one name, their IDs apart")
            << "c64.d64"
            << "cc1541 -q -n 'games' -i 'g1 2a' %1"
            << "cc1541 -q -n 'games' -i 'g2 2a' %1"
            << "The diskette in A: is 'GAMES' (G2), not 'GAMES' (G1).";
        // The second volume's creation time (in its master directory block) is set to another, in 1989.
        const QString hformat = QStringLiteral("dd if=/dev/zero of=%1 bs=1024 count=800 2>/dev/null && "
                                               "hformat -l Games %1 >/dev/null");
        QTest::newRow("Macintosh volumes of one name, made at other times")
            << "mac.hfs" << hformat
            << hformat + " && printf '\\xA0\\x00\\x00\\x00' | dd of=%1 bs=1 seek=1026 conv=notrunc 2>/dev/null"
            << "The diskette in A: is 'Games' (";
    }

    // The wrong-diskette check of an update tells two disks of one name apart by their serials.
    void otherDiskette_isTold()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, text);
        const QString path = local(name);
        QFile::remove(path);
        QVERIFY(runShell(first.arg(path), m_dir.path()));
        const QString settings = local(QStringLiteral("other.ini"));
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), path));
        SystemDrives drives(settings, openDiskImage);
        drives.setEntry(2, QString());
        const std::unique_ptr<Catalog> catalog = Catalog::create(local(name + QStringLiteral(".other.mdb")));
        ScriptedMessageBox messages;
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        QVERIFY(addDiskToCatalog(context, QStringLiteral("Games"), false));
        const DiskRecord disk = catalog->disks(DiskOrder::DiskName).first();
        QCOMPARE(otherDisketteText(disk, identityInDrive(drives, 1), 1), QString());
        QFile::remove(path);
        QVERIFY(runShell(second.arg(path), m_dir.path()));
        const QString told = otherDisketteText(disk, identityInDrive(drives, 1), 1);
        QVERIFY2(told.startsWith(text), qPrintable(told));
    }

    // An Amiga file's comment is its note where no DESCRIPT.ION gives one.
    void amigaComment_isTheNote()
    {
        const QDateTime stamp(QDate(1991, 7, 1), QTime(9, 30));
        AdfWriter::Disk amiga{"Notes", false, false, false, stamp, {}};
        amiga.root = {{"Startup", false, "run", stamp, "boots the game", {}}, {"Plain", false, "x", stamp, {}, {}}};
        const QString path = local(QStringLiteral("notes.adf"));
        DiskImages::writeFile(path, AdfWriter::write(amiga));
        const QString settings = local(QStringLiteral("notes.ini"));
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), path));
        SystemDrives drives(settings, openDiskImage);
        drives.setEntry(2, QString());
        const std::unique_ptr<Catalog> catalog = Catalog::create(local(QStringLiteral("notes.mdb")));
        ScriptedMessageBox messages;
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        const std::optional<AddedDisk> added = addDiskToCatalog(context, QStringLiteral("Notes"), false, false, true);
        QVERIFY(added);
        QStringList notes;
        for (const FileRecord &file : catalog->files(added->ID, FileOrder::FileName)) {
            notes.append(file.FileName + u'=' + file.FileDesc);
        }
        QCOMPARE(notes, (QStringList{"Plain=", "Startup=boots the game"}));
    }

    // A damaged image adds nothing, and the message names the image and what is wrong with it.
    void damagedAddsNothing()
    {
        const QString path = local(QStringLiteral("loop.d64"));
        QFile::remove(path);
        QVERIFY(runShell(QStringLiteral("cc1541 -q -f hello -w small %1").arg(path), m_dir.path()));
        QByteArray bytes = DiskImages::readFile(path);
        const qsizetype directory = (17 * 21 + 1) * 256; // track 18 sector 1, after 17 tracks of 21 sectors
        bytes[directory] = 18;
        bytes[directory + 1] = 1; // the directory's sector leads back to itself
        DiskImages::writeFile(path, bytes);

        const QString settings = local(QStringLiteral("damaged.ini"));
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), path));
        SystemDrives drives(settings, openDiskImage);
        drives.setEntry(2, QString());
        const std::unique_ptr<Catalog> catalog = Catalog::create(local(QStringLiteral("damaged.mdb")));
        ScriptedMessageBox messages;
        messages.expect(MessageBox::Ok);
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        QVERIFY(!addDiskToCatalog(context, QStringLiteral("Loop"), false, true));
        QCOMPARE(messages.shown().size(), 1);
        const QString text = messages.shown().first().text;
        QVERIFY2(text.contains(path) && text.contains(QStringLiteral("returns to track 18 sector 1")),
                 qPrintable(text));
        QVERIFY(catalog->disks(DiskOrder::DiskName).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestImageCatalog)
#include "tst_imagecatalog.moc"
