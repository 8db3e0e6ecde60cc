/*
 * Checks the FAT image reader against independent tools: mtools and mkfs.fat make the images, and
 * mdir's listings and free space are the figures to match. initTestCase writes the source files
 * and builds one tree on FAT12, FAT16 and FAT32, which the listing and reading tests share. Other
 * tests take a small diskette, patch single bytes at known offsets and expect either a certain
 * value or a MediumError with a certain text. The last groups cover the drive functions over
 * images, volumes of other kinds, and labels and serial numbers. All files live in one temporary
 * folder.
 */
#include "media/fat/fatimage.h"
#include "platform/privateprofile.h"
#include "support/diskimages.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <functional>

using namespace DiskImages;

using Patch = std::function<void(QByteArray &)>;
// Lets a test table hold a Patch as a column value, so that a row carries its own change to the
// image's bytes.
Q_DECLARE_METATYPE(Patch)

namespace {

// mdir's view of our listing: the hidden and system entries only when `all`, no label, sorted.
QList<MdirEntry> asMdirShows(const QList<MediumEntry> &entries, bool all)
{
    QList<MdirEntry> shown;
    for (const MediumEntry &e : entries) {
        if (!e.volumeLabel && (all || (!e.hidden && !e.system))) {
            // mdir's listing has no seconds, so they are cut off here: 15:30:42 becomes 15:30. The
            // seconds are checked separately in list_rootEntriesInDetail.
            const QDateTime minute(e.modified.date(), QTime(e.modified.time().hour(), e.modified.time().minute()));
            shown.append({e.name, e.size, e.folder, minute});
        }
    }
    // Puts the entries in an order that does not depend on where they stand in the folder, so the
    // comparison is about content alone.
    std::sort(shown.begin(), shown.end(), [](const MdirEntry &a, const MdirEntry &b) { return a.name < b.name; });
    return shown;
}

// Gives a pointer into the list, or null when the name is absent. The caller must keep the list
// alive as long as it uses the pointer, which is why the tests hold the listing in a variable of
// its own. Letter case counts.
const MediumEntry *findEntry(const QList<MediumEntry> &entries, const QString &name)
{
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(), [&](const MediumEntry &e) { return e.name == name; });
    return found == entries.cend() ? nullptr : &*found;
}

// A fixed seed gives the same bytes on every run, and different seeds keep the files apart. With
// random content, a cluster read from the wrong place does not pass for the right one.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    std::generate(bytes.begin(), bytes.end(), [&] { return char(generator.bounded(256)); });
    return bytes;
}

} // namespace

// Initializes its shared images once and then runs table-driven tests; tests that alter an image
// work on files of their own, so the three trees stay as built.
class TestFatImage final : public QObject
{
    Q_OBJECT

private:
    QString local(const QString &name) const { return m_dir.filePath(name); }

    void writeLocal(const QString &name, const QByteArray &bytes) const { writeFile(local(name), bytes); }

    // A tree with every kind of entry the reader tells apart, on the formatted image.
    bool buildTree(const QString &image, const QStringList &format) const
    {
        // Forty files make the folder SUB longer than a cluster: with ".", ".." and DEEP it has 43
        // entries of 32 bytes, 1,376 bytes, which take three clusters of 512. Listing it therefore
        // means following a chain.
        QStringList levelFiles;
        for (int i = 0; i < 40; ++i) {
            levelFiles << local(QStringLiteral("LEVEL%1.DAT").arg(i));
        }
        const QString c = QStringLiteral("mcopy");
        // The order of the commands counts. Attributes are set after the file is copied, and
        // FILL2.BIN is deleted before DATA.BIN arrives. GONE.TXT comes and goes last, because a
        // later entry in the root could take over its slot, and list_rootEntriesInDetail looks for
        // the deleted entry in the raw bytes.
        QList<QStringList> commands{{"mlabel", "::VOLDEX 1"},
                                    {c, local("README.TXT"), "::README.TXT"},
                                    {c, local("README.TXT"), "::HIDDEN.TXT"},
                                    {c, local("README.TXT"), "::SYSTEM.SYS"},
                                    {c, local("README.TXT"), "::RDONLY.TXT"},
                                    {c, local("README.TXT"), "::ARCHIVE"},
                                    {"mattrib", "+h", "::HIDDEN.TXT"},
                                    {"mattrib", "+s", "::SYSTEM.SYS"},
                                    {"mattrib", "+r", "::RDONLY.TXT"},
                                    {c, local("README.TXT"), "::Long file name.txt"},
                                    {c, local("README.TXT"), "::x.txt"},
                                    {c, "-m", local("STAMPED.TXT"), "::STAMPED.TXT"},
                                    {c, local("EMPTY.DAT"), "::EMPTY.DAT"},
                                    // DATA.BIN fills the hole FILL2.BIN leaves, so its clusters are not in a row.
                                    {c, local("FILL.BIN"), "::FILL1.BIN"},
                                    {c, local("FILL.BIN"), "::FILL2.BIN"},
                                    {c, local("FILL.BIN"), "::FILL3.BIN"},
                                    {"mdel", "::FILL2.BIN"},
                                    {c, local("DATA.BIN"), "::DATA.BIN"},
                                    {"mmd", "::GAMES", "::GAMES/SUB", "::GAMES/SUB/DEEP", "::NOTHING", "::SECRET"},
                                    QStringList{c} + levelFiles + QStringList{"::GAMES/SUB/"},
                                    {c, local("DATA.BIN"), "::GAMES/SUB/DEEP/LEVEL.DAT"},
                                    {c, local("README.TXT"), "::SECRET/PLAN.TXT"},
                                    {"mattrib", "+h", "::SECRET"},
                                    {c, local("README.TXT"), "::GONE.TXT"},
                                    {"mdel", "::GONE.TXT"}};
        // An empty format means that the image exists and is formatted already, as the FAT32 one
        // is. Otherwise mformat has to run before every other command, hence the prepend.
        if (!format.isEmpty()) {
            commands.prepend(QStringList{QStringLiteral("mformat"), QStringLiteral("-C")} + format + QStringList{"::"});
        }
        return buildImage(image, commands);
    }

    // A new image of that size formatted by mkfs.fat with the options.
    static bool mkfsFat(const QString &image, const QStringList &options, int kilobytes)
    {
        // Tests reuse one image name for several rows, so the image of the row before has to go
        // first.
        QFile::remove(image);
        QProcess mkfs;
        // The count is in units of 1,024 bytes: 1440 makes a 1.44 MB diskette, 40000 a volume of
        // 80,000 sectors.
        mkfs.start(QStringLiteral("mkfs.fat"), options + QStringList{"-C", image, QString::number(kilobytes)});
        // A tool that is not installed, hangs for a minute, crashes or reports failure ends up
        // here, and the false returned makes the caller's QVERIFY stop the test.
        if (!mkfs.waitForFinished(60000) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0) {
            qWarning().noquote() << "mkfs.fat failed:" << mkfs.readAllStandardError() << mkfs.errorString();
            return false;
        }
        return true;
    }

    // A FAT32 volume as mkfs.fat formats it, of one sector a cluster so that a few megabytes hold
    // the count of clusters FAT32 needs.
    bool formatFat32(const QString &image, int kilobytes) const
    {
        // FAT32 starts at 65,525 clusters. With 40,000 KB there are 80,000 sectors, and two tables
        // of about 620 sectors still leave well over that number at one sector a cluster.
        return mkfsFat(image, {"-F", "32", "-s", "1"}, kilobytes);
    }

    // The paths are filled in by initTestCase, which Qt Test runs before it asks for any test's
    // data.
    QList<std::pair<const char *, QString>> trees() const
    {
        return {{"FAT12", m_fat12}, {"FAT16", m_fat16}, {"FAT32", m_fat32}};
    }

    // A small 1.44 MB diskette to damage: DATA.BIN of three clusters in the root, GAMES/SUB.
    QByteArray smallDiskette() const
    {
        const QString image = local(QStringLiteral("small.img"));
        QFile::remove(image);
        // DATA.BIN is copied first, onto an empty diskette, so its three clusters of 512 bytes
        // follow each other. The patches in damaged_data count on that when they take the cluster
        // after the first as its second.
        if (!buildImage(image, {{"mformat", "-C", "-f", "1440", "::"},
                                {"mcopy", local("DATA1536.BIN"), "::DATA.BIN"},
                                {"mmd", "::GAMES", "::GAMES/SUB"},
                                {"mcopy", local("README.TXT"), "::GAMES/SUB/README.TXT"}})) {
            // An empty array stands for failure; a caller that goes on to patch the bytes must
            // check for it first.
            return {};
        }
        // The image also stays on disk as small.img, where openFatImage() measures its free space
        // with mdir.
        return readFile(image);
    }

    // Owns every file the tests make and removes the folder when the test object goes.
    QTemporaryDir m_dir;
    QString m_fat12;
    QString m_fat16;
    QString m_fat32;

private Q_SLOTS:
    // The source files must exist before the trees are built, since buildTree copies them by name.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeLocal(QStringLiteral("README.TXT"), "Read me first.\r\n");
        writeLocal(QStringLiteral("EMPTY.DAT"), {});
        // 3,000 bytes take six clusters of 512, the size of the hole that deleting FILL2.BIN
        // leaves.
        writeLocal(QStringLiteral("FILL.BIN"), randomBytes(3000, 1));
        // 70,000 bytes take 137 clusters of 512, far more than that hole, so the file has to go on
        // elsewhere.
        writeLocal(QStringLiteral("DATA.BIN"), randomBytes(70000, 2));
        writeLocal(QStringLiteral("DATA1536.BIN"), randomBytes(1536, 3));
        for (int i = 0; i < 40; ++i) {
            // Each file holds its own number, so opening LEVEL7.DAT and getting a neighbour's
            // content shows up.
            writeLocal(QStringLiteral("LEVEL%1.DAT").arg(i), QByteArray::number(i));
        }
        writeLocal(QStringLiteral("STAMPED.TXT"), "stamped");
        QFile stamped(local(QStringLiteral("STAMPED.TXT")));
        // setFileTime works on an open file only. The time is set before the trees are built, and
        // mcopy's -m then carries it into the image. Its 42 seconds are even, as FAT keeps seconds
        // in steps of two.
        QVERIFY(stamped.open(QIODevice::ReadWrite));
        QVERIFY(
            stamped.setFileTime(QDateTime(QDate(2021, 7, 14), QTime(15, 30, 42)), QFileDevice::FileModificationTime));
        stamped.close();

        m_fat12 = local(QStringLiteral("tree12.img"));
        QVERIFY(buildTree(m_fat12, {"-f", "1440"}));
        // 64,512 sectors of one cluster each: FAT16, near its largest count of clusters.
        m_fat16 = local(QStringLiteral("tree16.img"));
        QVERIFY(buildTree(m_fat16, {"-t", "64", "-h", "16", "-s", "63"}));
        // Bytes 54 to 58 of the boot sector name the kind of volume. Without this check, a
        // geometry that mformat turned into another kind would leave the FAT16 rows testing
        // something else.
        QCOMPARE(readFile(m_fat16).sliced(54, 5), "FAT16");
        m_fat32 = local(QStringLiteral("tree32.img"));
        // mkfs.fat formats this one, so buildTree gets no format and only fills it.
        QVERIFY(formatFat32(m_fat32, 40000));
        QVERIFY(buildTree(m_fat32, {}));
    }

    void list_matchesMdir_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("folder");
        for (const auto &[kind, image] : trees()) {
            // Three images with six folders each make 18 rows; the empty name stands for the root.
            for (const QString folder : {"", "GAMES", "GAMES/SUB", "GAMES/SUB/DEEP", "NOTHING", "SECRET"}) {
                QTest::addRow("%s %s", kind, qPrintable(folder.isEmpty() ? "root" : folder)) << image << folder;
            }
        }
    }

    // Names, sizes, times and folders as mdir shows them; the hidden and system entries are the
    // ones plain mdir leaves out; the label is no file.
    void list_matchesMdir()
    {
        QFETCH(QString, image);
        QFETCH(QString, folder);
        FatImage fat(image);
        const QList<MediumEntry> entries = fat.list(folder);
        const QList<MdirEntry> all = mdir(image, folder, true);
        // Guards the comparison itself: if mdir's output could not be read, two empty lists would
        // agree. NOTHING is the one folder that may be empty.
        QVERIFY(!all.isEmpty() || folder == QLatin1String("NOTHING"));
        QCOMPARE(asMdirShows(entries, true), all);
        QCOMPARE(asMdirShows(entries, false), mdir(image, folder, false));
    }

    void list_rootEntriesInDetail_data()
    {
        QTest::addColumn<QString>("image");
        for (const auto &[kind, image] : trees()) {
            QTest::newRow(kind) << image;
        }
    }

    void list_rootEntriesInDetail()
    {
        QFETCH(QString, image);
        const QList<MediumEntry> root = FatImage(image).list(QString());
        // Exactly one label entry is expected, the one that mlabel wrote.
        QCOMPARE(std::count_if(root.cbegin(), root.cend(), [](const MediumEntry &e) { return e.volumeLabel; }), 1);
        const MediumEntry *label = findEntry(root, QStringLiteral("VOLDEX 1"));
        QVERIFY(label && label->volumeLabel && !label->folder);

        const MediumEntry *hidden = findEntry(root, QStringLiteral("HIDDEN.TXT"));
        QVERIFY(hidden && hidden->hidden && !hidden->system);
        const MediumEntry *system = findEntry(root, QStringLiteral("SYSTEM.SYS"));
        QVERIFY(system && system->system && !system->hidden);
        const MediumEntry *readOnly = findEntry(root, QStringLiteral("RDONLY.TXT"));
        // The read-only attribute must not be taken for one of its neighbours, hidden or system.
        QVERIFY(readOnly && !readOnly->hidden && !readOnly->system);
        const MediumEntry *secret = findEntry(root, QStringLiteral("SECRET"));
        QVERIFY(secret && secret->folder && secret->hidden);

        // Short names as stored: the long name's alias, and upper case where Windows would show "x.txt".
        QVERIFY(findEntry(root, QStringLiteral("LONGFI~1.TXT")));
        QVERIFY(findEntry(root, QStringLiteral("X.TXT")));
        // Deleting overwrites the first byte of the name with 0xE5 and leaves the rest, so the
        // entry is still there to be skipped. In code page 437 that byte is σ, so a reader that
        // missed the mark would list σONE.TXT.
        QVERIFY(readFile(image).contains("\xE5ONE    TXT")); // GONE.TXT, deleted
        QVERIFY(!findEntry(root, QStringLiteral("σONE.TXT")));

        const MediumEntry *stamped = findEntry(root, QStringLiteral("STAMPED.TXT"));
        QVERIFY(stamped);
        // The seconds survive the trip through the image: 42 is stored as 21 steps of two.
        QCOMPARE(stamped->modified, QDateTime(QDate(2021, 7, 14), QTime(15, 30, 42)));
    }

    void open_readsContents_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        for (const auto &[kind, image] : trees()) {
            QTest::addRow("%s scattered clusters", kind) << image << "DATA.BIN"
                                                         << "DATA.BIN";
            // The path goes through three folders, each found in the one before, down to a copy of
            // DATA.BIN.
            QTest::addRow("%s three folders down", kind) << image << "GAMES/SUB/DEEP/LEVEL.DAT"
                                                         << "DATA.BIN";
            QTest::addRow("%s in a hidden folder", kind) << image << "SECRET/PLAN.TXT"
                                                         << "README.TXT";
            QTest::addRow("%s empty", kind) << image << "EMPTY.DAT"
                                            << "EMPTY.DAT";
            // The image stores these names in upper case, so the lookup has to disregard case in
            // the folders as well as in the file name.
            QTest::addRow("%s other letter case", kind) << image << "games/sub/level7.dat"
                                                        << "LEVEL7.DAT";
        }
    }

    void open_readsContents()
    {
        QFETCH(QString, image);
        QFETCH(QString, path);
        QFETCH(QString, source);
        const QByteArray expected = readFile(local(source));
        FatImage fat(image);
        const std::unique_ptr<QIODevice> file = fat.open(path);
        // A sequential device could not seek, which the end of this test depends on.
        QVERIFY(!file->isSequential());
        QCOMPARE(file->size(), expected.size());
        QCOMPARE(file->readAll(), expected);
        QVERIFY(file->atEnd());
        // Random access, across a cluster boundary.
        if (expected.size() > 2000) {
            // Goes back after the whole file was read. On clusters of 512 bytes, offset 1000 is in
            // the second cluster and the 600 bytes run to offset 1599 in the fourth, so two
            // boundaries are crossed.
            QVERIFY(file->seek(1000));
            QCOMPARE(file->read(600), expected.sliced(1000, 600));
        }
    }

    void errors_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        // What follows the image's path and a blank in the error's text.
        QTest::addColumn<QString>("message");
        QTest::newRow("list a missing folder") << "list"
                                               << "NOPE"
                                               << "has no folder NOPE.";
        QTest::newRow("list a file") << "list"
                                     << "README.TXT"
                                     << "has no folder README.TXT.";
        // The empty part between the slashes is an error and is not skipped, so GAMES//SUB is not
        // read as GAMES/SUB.
        QTest::newRow("list with an empty part") << "list"
                                                 << "GAMES//SUB"
                                                 << "has no folder GAMES//SUB.";
        QTest::newRow("list the label") << "list"
                                        << "VOLDEX 1"
                                        << "has no folder VOLDEX 1.";
        QTest::newRow("open a missing file") << "open"
                                             << "NOPE.TXT"
                                             << "has no file NOPE.TXT.";
        // The message names the folder that could not be found, not the file that was asked for.
        QTest::newRow("open in a missing folder") << "open"
                                                  << "NOPE/README.TXT"
                                                  << "has no folder NOPE.";
        QTest::newRow("open a folder") << "open"
                                       << "GAMES"
                                       << "has no file GAMES.";
        QTest::newRow("open the label") << "open"
                                        << "VOLDEX 1"
                                        << "has no file VOLDEX 1.";
    }

    void errors()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, message);
        FatImage fat(m_fat12);
        try {
            if (operation == QLatin1String("list")) {
                fat.list(path);
            } else {
                fat.open(path);
            }
            // QFAIL records the failure and returns; it throws nothing, so the handler below does
            // not catch it.
            QFAIL("no MediumError");
        } catch (const MediumError &error) {
            QCOMPARE(error.text(), m_fat12 + u' ' + message);
        }
    }

    void diskSizes_data()
    {
        QTest::addColumn<QStringList>("format");
        // Codes 1, 2, 3, 4 and 6 belong to the standard diskette sizes below; 0 is expected for
        // every other layout.
        QTest::addColumn<int>("driveType");
        QTest::newRow("160 KB") << QStringList{"-f", "160"} << 1;
        QTest::newRow("180 KB") << QStringList{"-f", "180"} << 1;
        QTest::newRow("320 KB") << QStringList{"-f", "320"} << 1;
        QTest::newRow("360 KB") << QStringList{"-f", "360"} << 1;
        QTest::newRow("720 KB") << QStringList{"-f", "720"} << 3;
        QTest::newRow("1.2 MB") << QStringList{"-f", "1200"} << 2;
        QTest::newRow("1.44 MB") << QStringList{"-f", "1440"} << 4;
        QTest::newRow("2.88 MB") << QStringList{"-f", "2880"} << 6;
        // 80 × 2 × 21 sectors make 1,680 KB, a size that is none of the standard ones, so it is
        // read normally but has drive type 0.
        QTest::newRow("1.68 MB (DMF-like, 21 sectors)") << QStringList{"-t", "80", "-h", "2", "-s", "21"} << 0;
        QTest::newRow("32 MB FAT16") << QStringList{"-t", "64", "-h", "16", "-s", "63"} << 0;
        // 1000 × 64 × 63 gives 4,032,000 sectors, too many for the boot sector's 16-bit total, so
        // the 32-bit one has to be used. At 64 sectors a cluster that is at most 63,000 clusters,
        // still within FAT16.
        QTest::newRow("2 GB FAT16, 32 KB clusters") << QStringList{"-t", "1000", "-h", "64", "-s", "63"} << 0;
    }

    // Each size: its drive type, free space as mdir counts it, and a file read back; the drive
    // functions report the same for a drive naming the image.
    void diskSizes()
    {
        QFETCH(QStringList, format);
        QFETCH(int, driveType);
        const QString image = local(QStringLiteral("sized.img"));
        QFile::remove(image);
        QVERIFY(buildImage(image, {QStringList{"mformat", "-C"} + format + QStringList{"::"},
                                   {"mcopy", local("DATA.BIN"), "::DATA.BIN"}}));
        FatImage fat(image);
        QCOMPARE(fat.driveType(), driveType);
        const qint64 bytesFree = mdirBytesFree(image);
        // Without a figure from mdir, the comparison that follows would prove nothing.
        QVERIFY(bytesFree > 0);
        // Whole kilobytes, rounded down: a single free cluster of 512 bytes left over is not
        // counted.
        QCOMPARE(fat.freeKB(), bytesFree / 1024);
        QCOMPARE(fat.open(QStringLiteral("DATA.BIN"))->readAll(), readFile(local("DATA.BIN")));

        const QString settings = local(QStringLiteral("voldex.ini"));
        // Names the image as drive A in the ini file, which SystemDrives is then given; drive
        // number 1 below is that drive.
        QVERIFY(PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), image));
        SystemDrives drives(settings, ::openFatImage);
        // A value that is no valid result, so a function that reports Done without setting its
        // output fails. The same goes for freeKB.
        qint16 type = -5;
        QCOMPARE(drives.GetFloppyDriveType(1, type), int(Drives::Done));
        QCOMPARE(type, driveType);
        qint64 freeKB = -5;
        QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::Done));
        QCOMPARE(freeKB, bytesFree / 1024);
    }

    void dos1Diskette_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("driveType");
        QTest::newRow("160 KB") << "160" << true << 1;
        QTest::newRow("180 KB") << "180" << true << 1;
        QTest::newRow("320 KB") << "320" << true << 1;
        QTest::newRow("360 KB") << "360" << true << 1;
        QTest::newRow("720 KB, which DOS 1 never wrote") << "720" << false << 0;
    }

    // Diskettes of DOS 1.x have no parameter block: their size and media byte tell the layout.
    void dos1Diskette()
    {
        QFETCH(QString, size);
        QFETCH(bool, readable);
        QFETCH(int, driveType);
        const QString image = local(QStringLiteral("dos1.img"));
        QFile::remove(image);
        QVERIFY(buildImage(image, {{"mformat", "-C", "-f", size, "::"}, {"mcopy", local("DATA.BIN"), "::DATA.BIN"}}));
        // mdir's figures are taken while the parameter block is still there, and compared later
        // with what the reader finds without it.
        const QList<MdirEntry> listed = mdir(image, QString(), true);
        const qint64 bytesFree = mdirBytesFree(image);
        QByteArray bytes = readFile(image);
        // Clears bytes 3 to 61 and leaves the jump before them and the boot code after them. The
        // boot sector's own media byte goes too, so the copy at the start of the file allocation
        // table is the one left to tell the layout.
        bytes.replace(3, 62 - 3, QByteArray(62 - 3, '\0')); // the maker's name and the parameter block
        writeFile(image, bytes);
        // Placed before the check of readable, so the diskette that is refused is exported as
        // well.
        exportFuzzSeed(image);

        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(MediumError, FatImage{image});
            return;
        }
        FatImage fat(image);
        QCOMPARE(asMdirShows(fat.list(QString()), true), listed);
        QCOMPARE(fat.open(QStringLiteral("DATA.BIN"))->readAll(), readFile(local("DATA.BIN")));
        QCOMPARE(fat.freeKB(), bytesFree / 1024);
        QCOMPARE(fat.driveType(), driveType);
    }

    void names_data()
    {
        // Eleven bytes as a folder entry holds them: eight for the name, three for the extension,
        // both padded with blanks and with no dot stored.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("code page 437") << QByteArray("CAF\x82    TXT") << QStringLiteral("CAFé.TXT");
        QTest::newRow("box drawing") << QByteArray("\xC9\xCD\xBB     \x9B  ") << QStringLiteral("╔═╗.¢");
        QTest::newRow("0x05 stands for a leading 0xE5") << QByteArray("\x05XY     TXT") << QStringLiteral("σXY.TXT");
        QTest::newRow("no extension") << QByteArray("NOEXT      ") << QStringLiteral("NOEXT");
        QTest::newRow("short parts") << QByteArray("A       B  ") << QStringLiteral("A.B");
        QTest::newRow("blanks inside") << QByteArray("MY FILE TXT") << QStringLiteral("MY FILE.TXT");
    }

    void names()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, name);
        QByteArray bytes = smallDiskette();
        QVERIFY(!bytes.isEmpty());
        // Only the name changes. Size and first cluster stay those of DATA.BIN, so opening the new
        // name must still give 1,536 bytes.
        bytes.replace(entryOffset(bytes, rootOffset, "DATA    BIN"), 11, stored);
        const QString image = local(QStringLiteral("names.img"));
        writeFile(image, bytes);
        FatImage fat(image);
        QVERIFY(findEntry(fat.list(QString()), name));
        QCOMPARE(fat.open(name)->size(), 1536);
    }

    void times_data()
    {
        QTest::addColumn<quint16>("date");
        QTest::addColumn<quint16>("time");
        QTest::addColumn<QDateTime>("modified");
        // 0x52EE splits into year 41 after 1980, month 7 and day 14. 0x7BD5 splits into hour 15,
        // minute 30 and 21 steps of two seconds, which is 15:30:42.
        QTest::newRow("as written") << quint16(0x52EE) << quint16(0x7BD5)
                                    << QDateTime(QDate(2021, 7, 14), QTime(15, 30, 42));
        QTest::newRow("last day of DOS time")
            << quint16(0xFF9F) << quint16(0xBF7D) << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
        // A zero date has month 0 and day 0, which is no date, so the first moment of DOS time is
        // expected in its place.
        QTest::newRow("never set") << quint16(0) << quint16(0) << QDateTime(QDate(1980, 1, 1), QTime(0, 0));
        // 0x01A1 holds month 13 and 0xF800 hour 31. The fields have room for such values, and they
        // too must give the start of 1980 and not an invalid QDateTime.
        QTest::newRow("month 13, hour 31")
            << quint16(0x01A1) << quint16(0xF800) << QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    }

    void times()
    {
        QFETCH(quint16, date);
        QFETCH(quint16, time);
        QFETCH(QDateTime, modified);
        QByteArray bytes = smallDiskette();
        QVERIFY(!bytes.isEmpty());
        const qsizetype entry = entryOffset(bytes, rootOffset, "DATA    BIN");
        // The entry keeps its time at byte 22 and its date at byte 24, both with the low byte
        // first.
        qToLittleEndian<quint16>(time, bytes.data() + entry + 22);
        qToLittleEndian<quint16>(date, bytes.data() + entry + 24);
        const QString image = local(QStringLiteral("times.img"));
        writeFile(image, bytes);
        const QList<MediumEntry> root = FatImage(image).list(QString());
        const MediumEntry *data = findEntry(root, QStringLiteral("DATA.BIN"));
        QVERIFY(data);
        QCOMPARE(data->modified, modified);
    }

    void damaged_data()
    {
        QTest::addColumn<Patch>("patch");
        // Each step before the last works on the damaged image; the last throws MediumError. No
        // steps: the image does not open.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message"); // how the error begins or ends
        // Captures by value, because the Patch is kept in the test table and runs long after this
        // function has returned.
        const auto le16 = [](qsizetype at, quint16 value) {
            return Patch([=](QByteArray &b) { qToLittleEndian<quint16>(value, b.data() + at); });
        };
        // Looks the cluster up in the bytes it is given when the patch runs, so no cluster number
        // is written down here.
        const auto data = [](QByteArray &b) { return firstCluster(b, entryOffset(b, rootOffset, "DATA    BIN")); };
        const auto games = [](QByteArray &b) { return entryOffset(b, rootOffset, "GAMES      "); };
        // SUB is not in the root: its entry is found in the first cluster of GAMES.
        const auto sub = [games](QByteArray &b) {
            return entryOffset(b, clusterOffset(firstCluster(b, games(b))), "SUB        ");
        };
        const QStringList none;
        const QString notFat = QStringLiteral("is not a FAT disk image.");
        // mformat names the kind in the boot sector ("FAT12   "), so a damaged parameter block is known
        // for a FAT volume's.
        const QString damagedBoot =
            QStringLiteral("holds a FAT volume with a damaged boot sector, which Voldex does not read.");
        const QString cut = QStringLiteral("is cut short: its file allocation table or root folder is missing.");
        const QString file = QStringLiteral("The file DATA.BIN in");

        QTest::newRow("no FAT: zeros") << Patch([](QByteArray &b) { b.fill(0); }) << none << notFat;
        QTest::newRow("no FAT: text") << Patch([](QByteArray &b) { b = QByteArray(4000, 'x'); }) << none << notFat;
        QTest::newRow("empty file") << Patch([](QByteArray &b) { b.clear(); }) << none << notFat;
        QTest::newRow("shorter than a sector") << Patch([](QByteArray &b) { b.truncate(300); }) << none << notFat;
        // The first table runs from byte 512 to 5,119 on this diskette, so a cut at 4,096 falls
        // inside it.
        QTest::newRow("cut in the FAT") << Patch([](QByteArray &b) { b.truncate(4096); }) << none << cut;
        // Leaves one of the root folder's 14 sectors.
        QTest::newRow("cut in the root folder")
            << Patch([](QByteArray &b) { b.truncate(rootOffset + 512); }) << none << cut;
        QTest::newRow("zero bytes a sector") << le16(11, 0) << none << damagedBoot;
        QTest::newRow("odd bytes a sector") << le16(11, 700) << none << damagedBoot;
        QTest::newRow("zero sectors a cluster") << Patch([](QByteArray &b) { b[13] = 0; }) << none << damagedBoot;
        // The count of sectors in a cluster has to be a power of two.
        QTest::newRow("three sectors a cluster") << Patch([](QByteArray &b) { b[13] = 3; }) << none << damagedBoot;
        QTest::newRow("zero FATs") << Patch([](QByteArray &b) { b[16] = 0; }) << none << damagedBoot;
        QTest::newRow("huge reserved count") << le16(14, 0xFFFF) << none << damagedBoot;
        QTest::newRow("huge root folder") << le16(17, 0xFFFF) << none << damagedBoot;
        // On FAT32 this field is zero because the root is an ordinary chain of clusters. The
        // diskette has no valid FAT32 fields to go with it, so it is refused.
        QTest::newRow("zero root entries (FAT32)") << le16(17, 0) << none << damagedBoot;
        QTest::newRow("zero sectors a FAT (FAT32)") << le16(22, 0) << none << damagedBoot;
        QTest::newRow("huge sectors a FAT") << le16(22, 0xFFFF) << none << damagedBoot;
        // Nine sectors of table hold 3,072 numbers of 12 bits, far too few for 60,000 sectors of
        // one cluster each.
        QTest::newRow("FAT too small for the clusters") << le16(19, 60000) << none << damagedBoot;
        // The 32-bit total at byte 32 counts only when the 16-bit one at byte 19 is zero, so both
        // have to be written.
        QTest::newRow("huge total sectors") << Patch([](QByteArray &b) {
            qToLittleEndian<quint16>(0, b.data() + 19);
            qToLittleEndian<quint32>(0xFFFFFFFF, b.data() + 32);
        }) << none << damagedBoot;

        // Cuts right after the first cluster of DATA.BIN. The root folder lies before that, so it
        // can still be listed, and the error comes when the file is opened.
        QTest::newRow("cut in the data area") << Patch([=](QByteArray &b) { b.truncate(clusterOffset(data(b) + 1)); })
                                              << QStringList{"list ", "open DATA.BIN"} << file;
        // The second cluster points back at the first. Following the chain without a check would
        // never end.
        QTest::newRow("file chain loops") << Patch([=](QByteArray &b) { setFat12(b, data(b) + 1, data(b)); })
                                          << QStringList{"list ", "open DATA.BIN"} << file;
        // Number 3000 fits into 12 bits but lies past the diskette's last cluster, 2848.
        QTest::newRow("file chain leaves the image") << Patch([=](QByteArray &b) { setFat12(b, data(b), 3000); })
                                                     << QStringList{"list ", "open DATA.BIN"} << file;
        // 0xFFF ends the chain after one cluster, while the entry's 1,536 bytes need three.
        QTest::newRow("file chain ends early") << Patch([=](QByteArray &b) { setFat12(b, data(b), 0xFFF); })
                                               << QStringList{"list ", "open DATA.BIN"} << file;
        QTest::newRow("file chain reaches a free cluster")
            << Patch([=](QByteArray &b) { setFat12(b, data(b), 0); }) << QStringList{"list ", "open DATA.BIN"} << file;
        QTest::newRow("file chain reaches a bad cluster") << Patch([=](QByteArray &b) { setFat12(b, data(b), 0xFF7); })
                                                          << QStringList{"list ", "open DATA.BIN"} << file;
        QTest::newRow("file starts outside")
            << Patch([=](QByteArray &b) { setFirstCluster(b, entryOffset(b, rootOffset, "DATA    BIN"), 0xFFFF); })
            << QStringList{"list ", "open DATA.BIN"} << file;
        QTest::newRow("folder chain loops")
            << Patch([=](QByteArray &b) { setFat12(b, firstCluster(b, games(b)), firstCluster(b, games(b))); })
            << QStringList{"list ", "list GAMES"} << "The folder GAMES in";
        // SUB now starts at the cluster of GAMES, so a walk down the tree would go on for ever.
        // Listing GAMES still works, as that only reads the entry; going into SUB is the error.
        QTest::newRow("folder contains itself")
            << Patch([=](QByteArray &b) { setFirstCluster(b, sub(b), firstCluster(b, games(b))); })
            << QStringList{"list GAMES", "list GAMES/SUB"} << "The folder GAMES/SUB in";
        // Cluster 0 in a folder entry stands for the root, which no folder below it may contain.
        QTest::newRow("folder points at the root")
            << Patch([=](QByteArray &b) { setFirstCluster(b, sub(b), 0); })
            << QStringList{"list GAMES", "list GAMES/SUB"} << "The folder GAMES/SUB in";
        // Two folder entries share one cluster. Either could be listed alone, so GAMES is read
        // first and the error is expected at the second claim on the same cluster.
        QTest::newRow("folders cross-linked") << Patch([=](QByteArray &b) {
            setFirstCluster(b, entryOffset(b, rootOffset, "DATA    BIN"), firstCluster(b, games(b)));
            b[entryOffset(b, rootOffset, "DATA    BIN") + 11] = 0x10; // DATA.BIN becomes a second GAMES
        }) << QStringList{"list GAMES", "list DATA.BIN"}
                                              << "The folder DATA.BIN in";
        // With two entries called GAMES, a path could not say which one it means, so the root
        // listing itself fails.
        QTest::newRow("two entries of one name")
            << Patch([=](QByteArray &b) { b.replace(entryOffset(b, rootOffset, "DATA    BIN"), 11, "GAMES      "); })
            << QStringList{"list "} << "The root folder of";
        // The slash separates the parts of a path, so a name that contains one could not be
        // reached by any path.
        QTest::newRow("a slash in a name") << Patch([=](QByteArray &b) { b.replace(sub(b), 11, "A/B        "); })
                                           << QStringList{"list ", "list GAMES"} << "The folder GAMES in";
    }

    void damaged()
    {
        QFETCH(Patch, patch);
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        QByteArray bytes = smallDiskette();
        QVERIFY(!bytes.isEmpty());
        patch(bytes);
        const QString image = local(QStringLiteral("damaged.img"));
        writeFile(image, bytes);
        exportFuzzSeed(image);
        qsizetype reached = 0; // 0 while the image opens, then the number of the step that runs
        try {
            FatImage fat(image);
            for (const QString &step : steps) {
                ++reached;
                // Takes everything after the first blank: "open DATA.BIN" gives DATA.BIN, and
                // "list " gives an empty path, the root.
                const QString path = step.section(u' ', 1);
                if (step.startsWith(QLatin1String("list"))) {
                    fat.list(path);
                } else {
                    fat.open(path);
                }
            }
            QFAIL("no MediumError");
        } catch (const MediumError &error) {
            // The error must come from the last step and no earlier one. With no steps both sides
            // are 0, so it must be the constructor that threw.
            QCOMPARE(reached, steps.size());
            // Errors about a file or folder are known by their beginning; those about the image
            // start with its path, which differs from run to run, and are known by their ending.
            QVERIFY2(error.text().startsWith(message) || error.text().endsWith(message), qPrintable(error.text()));
        }
    }

    void openFatImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fat"); // the file holds a diskette; otherwise text
        QTest::addColumn<QString>("outcome");
        QTest::newRow("image") << "disk.img" << true << "opened";
        QTest::newRow("FAT under another name") << "disk.bin" << true << "opened";
        QTest::newRow("other file") << "notes.txt" << false << "left";
        // Each extension marks the file as an image in any letter case, so content that is no FAT
        // is an error here, while notes.txt is merely left alone.
        for (const char *name : {"bad.img", "BAD.IMA", "bad.vfd", "bad.flp", "bad.Dsk"}) {
            QTest::addRow("not FAT, named %s", name) << name << false << "error";
        }
    }

    // The drives' reader of image files: images by name, or other files that read as FAT.
    void openFatImage()
    {
        QFETCH(QString, name);
        QFETCH(bool, fat);
        QFETCH(QString, outcome);
        const QString file = local(name);
        writeFile(file, fat ? smallDiskette() : QByteArray("no diskette here\n"));
        try {
            const std::optional<OpenedMedium> opened = ::openFatImage(file);
            // An empty result means that the file is no image and the reader does not claim it.
            QCOMPARE(opened ? QStringLiteral("opened") : QStringLiteral("left"), outcome);
            if (opened) {
                QCOMPARE(opened->driveType, 4);
                // The free bytes are expected in whole kilobytes, hence the division and
                // multiplication. The file small.img is there because smallDiskette() has just
                // built it.
                QCOMPARE(opened->freeBytes, mdirBytesFree(local(QStringLiteral("small.img"))) / 1024 * 1024);
                QVERIFY(findEntry(opened->medium->list(QString()), QStringLiteral("DATA.BIN")));
            }
        } catch (const MediumError &error) {
            QCOMPARE(QStringLiteral("error"), outcome);
            QCOMPARE(error.text(), file + QStringLiteral(" is not a FAT disk image."));
        }
    }

    // A FAT32 file past cluster 65,535 (its number's high half is in the entry's bytes 20 and 21),
    // free space as mdir counts it, and the drive functions over the image.
    void fat32_clustersBeyond16Bits()
    {
        const QString image = local(QStringLiteral("big32.img"));
        QVERIFY(formatFat32(image, 40000));
        writeLocal(QStringLiteral("FILLER.BIN"), QByteArray(34'000'000, 'f')); // 66,407 clusters
        // The filler has to go in first so that LATE and its file land behind it. A cluster number
        // cut to 16 bits would then point into the filler: 66,410 would become 874, and the
        // content would be wrong.
        QVERIFY(buildImage(image, {{"mcopy", local("FILLER.BIN"), "::FILLER.BIN"},
                                   {"mmd", "::LATE"},
                                   {"mcopy", local("DATA.BIN"), "::LATE/DATA.BIN"}}));
        FatImage fat(image);
        QCOMPARE(fat.open(QStringLiteral("LATE/DATA.BIN"))->readAll(), readFile(local("DATA.BIN")));
        // A folder below the root starts with the entries "." and "..", so a count of one shows
        // that the listing leaves them out.
        QCOMPARE(fat.list(QStringLiteral("LATE")).size(), 1);
        const qint64 bytesFree = mdirBytesFree(image);
        QVERIFY(bytesFree > 0);
        QCOMPARE(fat.freeKB(), bytesFree / 1024);
        QCOMPARE(fat.driveType(), 0);
    }

    void unreadVolumes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        // Builds 64 KB of zeros with just the signature in place, so nothing else in the bytes can
        // help to recognize the volume.
        const auto signed_ = [](qsizetype at, QByteArrayView signature) {
            QByteArray b(65536, 0);
            b.replace(at, signature.size(), signature.toByteArray());
            return b;
        };
        QTest::newRow("exFAT") << "stick.bin" << signed_(3, "EXFAT   ") << "an exFAT volume";
        QTest::newRow("NTFS") << "c.img" << signed_(3, "NTFS    ") << "an NTFS volume";
        QByteArray mbr = signed_(510, "\x55\xAA");
        // Byte 446 starts the first entry of the partition table; 0x80 marks it as active, and the
        // byte four further on is its type.
        mbr[446] = char(0x80);
        mbr[446 + 4] = 0x06; // a FAT16 partition
        QTest::newRow("partitioned hard disk") << "hd.img" << mbr << "a partitioned hard disk";
        // The first 64 KB are enough, since the boot sector alone should decide what the error
        // says.
        QByteArray fat32 = readFile(m_fat32).first(65536);
        fat32[13] = 3; // sectors a cluster
        QTest::newRow("FAT32, damaged parameter block")
            << "fat32.img" << fat32 << "a FAT32 volume with a damaged boot sector";
        QByteArray rootOutside = readFile(m_fat32).first(65536);
        // The number is far beyond the clusters of a 40,000 KB volume, while the rest of the
        // parameter block stays valid.
        qToLittleEndian<quint32>(0x0FFFFFF0, rootOutside.data() + 44); // the root folder's cluster
        const QString ext = local(QStringLiteral("made.ext4"));
        // mke2fs formats a file at the size it has, so one megabyte of zeros is written first. The
        // option -F makes it accept a plain file in place of a device.
        writeFile(ext, QByteArray(1 << 20, 0));
        QProcess mke2fs;
        mke2fs.start(QStringLiteral("mke2fs"), {"-q", "-F", "-t", "ext4", ext});
        QVERIFY(mke2fs.waitForFinished(60000) && mke2fs.exitCode() == 0);
        QTest::newRow("ext4 made by mke2fs") << "linux.img" << readFile(ext) << "an ext2, ext3 or ext4 volume";
        QTest::newRow("FAT32, root folder outside")
            << "fat32.dat" << rootOutside << "a FAT32 volume with a damaged boot sector";
    }

    // Volumes of other kinds, and FAT volumes whose boot sector cannot be read, say what they are
    // under any name; the drives' reader passes that on.
    void unreadVolumes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        const QString file = local(name);
        writeFile(file, bytes);
        const QString expected = QStringLiteral("%1 holds %2, which Voldex does not read.").arg(file, kind);
        try {
            ::openFatImage(file);
            QFAIL("no MediumError");
        } catch (const MediumError &error) {
            QCOMPARE(error.text(), expected);
        }
    }

    void volumeIdentity_data()
    {
        QTest::addColumn<QStringList>("format"); // mkfs.fat's options
        QTest::addColumn<int>("kilobytes");
        QTest::addColumn<QString>("entryLabel"); // given by mlabel afterwards, which writes the boot sector's too
        QTest::addColumn<Patch>("patch");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("serial");
        const QStringList fat32{"-F", "32", "-s", "1"};
        // An empty function, which volumeIdentity() tests for before it calls the patch, so these
        // rows use the image just as the tools made it.
        const Patch none;
        // The boot sector's label as it was before mlabel, so that the two differ.
        const auto bootLabel = [](qsizetype at) {
            return Patch([at](QByteArray &b) { b.replace(at, 11, "BOOT LABEL "); });
        };
        // Marks the label's entry in the root as deleted and leaves the boot sector's copy alone,
        // so that only the latter can supply the label.
        const auto labelEntryDeleted =
            Patch([](QByteArray &b) { b[entryOffset(b, rootOffset, "BOOT LABEL ")] = char(0xE5); });

        QTest::newRow("FAT12") << QStringList{"-n", "GAMES1", "-i", "5E6F7A8B"} << 1440 << "" << none << "GAMES1"
                               << "5E6F-7A8B";
        QTest::newRow("FAT32, serial given in lower case")
            << fat32 + QStringList{"-n", "GAMES 2", "-i", "1a2b3c4d"} << 40000 << "" << none << "GAMES 2"
            << "1A2B-3C4D";
        // The boot sector says BOOT LABEL and the root says ENTRY, so the result shows which one
        // was read. Its label field is at 0x2B on FAT12 and at 0x47 on FAT32.
        QTest::newRow("FAT12, the root's label entry wins")
            << QStringList{"-i", "00C0FFEE"} << 1440 << "Entry" << bootLabel(0x2B) << "ENTRY"
            << "00C0-FFEE";
        QTest::newRow("FAT32, the root's label entry wins")
            << fat32 + QStringList{"-i", "00C0FFEE"} << 40000 << "Entry" << bootLabel(0x47) << "ENTRY"
            << "00C0-FFEE";
        QTest::newRow("FAT12, no label entry: the boot sector's")
            << QStringList{"-n", "BOOT LABEL", "-i", "5E6F7A8B"} << 1440 << "" << labelEntryDeleted << "BOOT LABEL"
            << "5E6F-7A8B";
        // The boot sector then holds the filler text NO NAME, which must be reported as no label.
        QTest::newRow("no label: NO NAME") << QStringList{"-i", "5E6F7A8B"} << 1440 << "" << none << ""
                                           << "5E6F-7A8B";
        // A serial number of zero counts as none and gives an empty text, not 0000-0000.
        QTest::newRow("serial zero") << QStringList{"-n", "GAMES1", "-i", "00000000"} << 1440 << "" << none << "GAMES1"
                                     << "";
        // Byte 0x26 tells whether serial number and label follow in the boot sector. Cleared,
        // neither may be read from there, and the label still comes from the root's entry.
        QTest::newRow("no extended parameter block: the label entry alone")
            << QStringList{"-n", "GAMES1", "-i", "5E6F7A8B"} << 1440 << "" << Patch([](QByteArray &b) { b[0x26] = 0; })
            << "GAMES1"
            << "";
        QTest::newRow("serial-only block (0x28): its label field is not read")
            << QStringList{"-n", "BOOT LABEL", "-i", "5E6F7A8B"} << 1440 << "" << Patch([=](QByteArray &b) {
                   // The entry has to go as well, or the root would supply the label and the row
                   // would not show whether the boot sector's field was read.
                   labelEntryDeleted(b);
                   b[0x26] = 0x28;
               })
            << ""
            << "5E6F-7A8B";
    }

    // The label and serial of images as mkfs.fat and mlabel write them, some patched where the
    // tools always write the boot sector and the label entry alike.
    void volumeIdentity()
    {
        QFETCH(QStringList, format);
        QFETCH(int, kilobytes);
        QFETCH(QString, entryLabel);
        QFETCH(Patch, patch);
        const QString image = local(QStringLiteral("identity.img"));
        QVERIFY(mkfsFat(image, format, kilobytes));
        if (!entryLabel.isEmpty()) {
            // Has to run before the patch: mlabel writes the boot sector's label too and would
            // undo the difference that bootLabel makes.
            QVERIFY(mtools(QStringLiteral("mlabel"), image, {QStringLiteral("::") + entryLabel}));
        }
        if (patch) {
            QByteArray bytes = readFile(image);
            patch(bytes);
            writeFile(image, bytes);
        }
        FatImage fat(image);
        const VolumeIdentity identity = fat.volumeIdentity();
        QTEST(identity.label, "label");
        QTEST(identity.serial, "serial");
    }

    void missingImageFile()
    {
        QVERIFY_THROWS_EXCEPTION(MediumError, FatImage{local(QStringLiteral("absent.img"))});
        // A folder exists but cannot be read as an image, and must give the same kind of error as
        // a missing file.
        QVERIFY_THROWS_EXCEPTION(MediumError, FatImage{m_dir.path()});
    }
};

// No window is opened here, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestFatImage)
#include "tst_fatimage.moc"
