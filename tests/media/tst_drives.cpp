/*
 * Follows a drive's path from its entry in the settings to a medium that can be listed and read,
 * whether the entry names a folder, an image file or a block device. The smaller steps on that way
 * are tested alone with data rows: the drive type for a size, the splitting of drive paths, the
 * mount table and the check of an entry. The SystemDrives tests then write entries to a settings
 * file and ask for free space, type and medium. Mount tables, device links and images are files
 * the tests write, so few tests depend on the machine. The settings file is removed before each
 * test, while other files in the shared folder stay.
 */
#include "media/driveprobe.h"
#include "media/foldermedium.h"
#include "media/systemdrives.h"
#include "platform/drives.h"
#include "platform/nativename.h"
#include "platform/privateprofile.h"
#include "support/zipfixture.h"

#include <QBuffer>
#include <QDir>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A reader of one kind of file: it takes files ending in ".img" and opens them as the folder
// named inside.
std::optional<OpenedMedium> openImage(const QString &file)
{
    // The two ways to fail mean different things: no value says the file is not of this reader's
    // kind, while a MediumError says it is, but cannot be read. Callers show the error's own text
    // only in the second case.
    if (!file.endsWith(QLatin1String(".img"))) {
        return std::nullopt;
    }
    const std::unique_ptr<QFile> image = openNativeFile(file);
    if (!image) {
        // errno is read at once, before another call can change it.
        throw MediumError(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const QString folder = QString::fromUtf8(image->readAll());
    // An empty file stands for a damaged image, which is what broken.img is in the tests below.
    if (folder.isEmpty()) {
        throw MediumError(QStringLiteral("damaged image"));
    }
    // The free space is given in bytes: 2048 * 1024 must come out of GetFreeDiskSpaceKB as 2048.
    // The 3 is the drive type that GetFloppyDriveType must pass on.
    return OpenedMedium{std::make_unique<FolderMedium>(folder), 2048 * 1024, 3, {}, {}};
}

// Sorted, so that the tests do not depend on the order in which a medium lists its entries.
// Expected lists must be in sorted order too: ".cache", ".profile", "GAMES".
QStringList names(const QList<MediumEntry> &entries)
{
    QStringList result;
    for (const MediumEntry &entry : entries) {
        result.append(entry.name);
    }
    result.sort();
    return result;
}

} // namespace

class TestDrives final : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run. What a test writes here is still there for the next one,
    // except the settings file.
    QTemporaryDir m_dir;

    QString settings() const { return m_dir.filePath(QStringLiteral("voldex.ini")); }
    // Returns nothing because QVERIFY leaves the function it stands in with a plain return when it
    // fails.
    void setDrive(const QString &key, const QString &value)
    {
        QVERIFY(PrivateProfile::write(settings(), QStringLiteral("Drives"), key, value));
    }

private Q_SLOTS:
    // Runs before every test and every data row. Without it, the test of the default devices would
    // find the entries an earlier test had set.
    void init() { QFile::remove(settings()); }

    // Each size is an upper limit that still belongs to its type: 368640 bytes give type 1, and
    // one byte more gives type 3. The types do not rise with the size, as 720 KB is type 3 and 1.2
    // MB is type 2. Above 2949120 bytes there is no type, which is 0.
    void driveTypeForSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("type");
        QTest::newRow("160 KB") << qint64(163840) << 1;
        QTest::newRow("360 KB") << qint64(368640) << 1;
        QTest::newRow("a byte over 360 KB") << qint64(368641) << 3;
        QTest::newRow("720 KB") << qint64(737280) << 3;
        QTest::newRow("1.2 MB") << qint64(1228800) << 2;
        // A mounted file system counts its data area only: 2880 sectors less 33 for the boot
        // sector, the two FATs and the root folder are 2847, and 2847 * 512 = 1457664. This must
        // still be told as a 1.44 MB diskette.
        QTest::newRow("1.44 MB as a FAT12 file system counts it") << qint64(1457664) << 4;
        QTest::newRow("1.44 MB") << qint64(1474560) << 4;
        QTest::newRow("2.88 MB") << qint64(2949120) << 6;
        QTest::newRow("larger") << qint64(2949121) << 0;
    }

    void driveTypeForSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, type);
        // The leading :: is needed, as the test slot of the same name hides the function under
        // test. The other tests named after their function do the same.
        QCOMPARE(::driveTypeForSize(bytes), type);
    }

    void splitDrivePath_data()
    {
        QTest::addColumn<QString>("folderPath");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("drive"); // 0: not a drive path
        QTest::addColumn<QString>("path");
        QTest::newRow("file in a folder")
            << QStringLiteral("A:\\GAMES\\") << QStringLiteral("DOOM.ZIP") << 1 << QStringLiteral("GAMES/DOOM.ZIP");
        QTest::newRow("root file of B:") << QStringLiteral("B:\\") << QStringLiteral("X.ZIP") << 2
                                         << QStringLiteral("X.ZIP");
        QTest::newRow("lower-case letter")
            << QStringLiteral("b:\\") << QStringLiteral("X.ZIP") << 2 << QStringLiteral("X.ZIP");
        QTest::newRow("folder without its last backslash")
            << QStringLiteral("A:\\GAMES") << QStringLiteral("X.ZIP") << 1 << QStringLiteral("GAMES/X.ZIP");
        QTest::newRow("two levels") << QStringLiteral("A:\\GAMES\\OLD\\") << QStringLiteral("X.ZIP") << 1
                                    << QStringLiteral("GAMES/OLD/X.ZIP");
        // A name's escapes stay in it; the same text joined would be ambiguous.
        QTest::newRow("escape starts the file name")
            << QStringLiteral("A:\\GAMES\\") << QStringLiteral("\\xab.ZIP") << 1 << QStringLiteral("GAMES/\\xab.ZIP");
        // Joined, this would read A:\GAMES\xab.ZIP, the same as the file xab.ZIP in the folder
        // GAMES. Folder and name are passed apart so that the backslash here stays part of the
        // name and does not become a slash.
        QTest::newRow("escape in the root file name")
            << QStringLiteral("A:\\") << QStringLiteral("GAMES\\xab.ZIP") << 1 << QStringLiteral("GAMES\\xab.ZIP");
        // The first backslash after the colon ends the drive, the second one starts the escape.
        // With only one, as in the next row, xab is a plain folder name.
        QTest::newRow("escape starts the folder name")
            << QStringLiteral("A:\\\\xff\\") << QStringLiteral("X.ZIP") << 1 << QStringLiteral("\\xff/X.ZIP");
        QTest::newRow("folder named like an escape without one")
            << QStringLiteral("A:\\xab\\") << QStringLiteral("X.ZIP") << 1 << QStringLiteral("xab/X.ZIP");
        // Only A and B are drives here, and the backslash after the colon is required; without
        // either there is no value rather than a drive with an empty path.
        QTest::newRow("another drive") << QStringLiteral("C:\\") << QStringLiteral("X.ZIP") << 0 << QString();
        QTest::newRow("no backslash") << QStringLiteral("A:") << QStringLiteral("X.ZIP") << 0 << QString();
        QTest::newRow("too short") << QStringLiteral("A") << QString() << 0 << QString();
    }

    void splitDrivePath()
    {
        QFETCH(QString, folderPath);
        QFETCH(QString, fileName);
        QFETCH(int, drive);
        QFETCH(QString, path);
        const std::optional<DrivePath> split = ::splitDrivePath(folderPath, fileName);
        QCOMPARE(split.has_value(), drive != 0);
        if (split) {
            QCOMPARE(split->drive, drive);
            QCOMPARE(split->path, path);
        }
    }

    void folderMedium_listsFoldersAndFilesWithTheirAttributes()
    {
        QTemporaryDir root;
        const QDateTime stamp(QDate(1998, 3, 7), QTime(14, 7, 9));
        writeMediumFile(root.filePath(QStringLiteral("README.TXT")), "twelve bytes", stamp);
        writeMediumFile(root.filePath(QStringLiteral(".profile")), "x");
        writeMediumFile(root.filePath(QStringLiteral("GAMES/DOOM.ZIP")), "zip");
        // A folder with a leading dot, so that the hidden attribute is checked for folders as well
        // as files.
        QDir(root.path()).mkpath(QStringLiteral(".cache"));
        // Neither a pipe nor a link to nothing is a file of the medium.
        QCOMPARE(mkfifo(QFile::encodeName(root.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        QCOMPARE(symlink("nowhere", QFile::encodeName(root.filePath(QStringLiteral("dangling"))).constData()), 0);

        FolderMedium medium(root.path());
        const QList<MediumEntry> entries = medium.list(QString());
        QCOMPARE(names(entries), QStringList({".cache", ".profile", "GAMES", "README.TXT"}));
        for (const MediumEntry &entry : entries) {
            // Hidden follows from the leading dot alone, and no entry is a system file. The pipe
            // and the dangling link were already ruled out by the list of names.
            QCOMPARE(entry.hidden, entry.name.startsWith(QLatin1Char('.')));
            QCOMPARE(entry.folder, entry.name == QLatin1String("GAMES") || entry.name == QLatin1String(".cache"));
            QVERIFY(!entry.system);
            if (entry.name == QLatin1String("README.TXT")) {
                QCOMPARE(entry.size, 12);
                QCOMPARE(entry.modified, stamp);
            }
        }
        QCOMPARE(names(medium.list(QStringLiteral("GAMES"))), QStringList{"DOOM.ZIP"});

        // Paths within a medium are relative to its root and use forward slashes, the form
        // splitDrivePath gives.
        const std::unique_ptr<QIODevice> file = medium.open(QStringLiteral("GAMES/DOOM.ZIP"));
        QCOMPARE(file->readAll(), QByteArray("zip"));
    }

    void folderMedium_failsWithTheSystemsText()
    {
        QTemporaryDir root;
        FolderMedium medium(root.path());
        // Taken from the system at run time, since the wording may depend on the language it is
        // set to.
        const QString noSuchFile = QString::fromLocal8Bit(strerror(ENOENT));
        try {
            medium.list(QStringLiteral("GONE"));
            QFAIL("a missing folder was listed");
        } catch (const MediumError &error) {
            QCOMPARE(error.text(), noSuchFile);
        }
        try {
            medium.open(QStringLiteral("GONE.TXT"));
            QFAIL("a missing file was opened");
        } catch (const MediumError &error) {
            QCOMPARE(error.text(), noSuchFile);
        }
    }

    void mountPointIn_data()
    {
        // In the table, the first field is the device and the second the mount point, with a blank
        // written as octal 040 and a backslash as octal 134. The device sdb1 is mounted twice, and
        // the first line must win: /media/me/FLOPPY DISK, not /mnt/again.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("mountPoint"); // null: not mounted
        const QByteArray table = "proc /proc proc rw 0 0\n"
                                 "/dev/sdb1 /media/me/FLOPPY\\040DISK vfat ro,nosuid 0 0\n"
                                 "/dev/sdb1 /mnt/again vfat ro 0 0\n"
                                 "/dev/fd0 /media/back\\134slash msdos rw 0 0\n";
        QTest::newRow("escaped blank") << table << QStringLiteral("/media/me/FLOPPY DISK");
        // A path's own backslash is held as the escape nameFromNative gives it.
        QTest::newRow("escaped backslash")
            << table.mid(table.indexOf("/dev/fd0")) << QStringLiteral("/media/back\\x5cslash");
        // Octal 351 is the byte e9, which alone is not valid UTF-8, so the path holds it as the
        // escape \xe9.
        QTest::newRow("byte that is not UTF-8")
            << QByteArray("/dev/fd0 /media/caf\351 vfat rw 0 0\n") << QStringLiteral("/media/caf\\xe9");
        QTest::newRow("not mounted") << QByteArray("proc /proc proc rw 0 0\n") << QString();
        QTest::newRow("empty table") << QByteArray() << QString();
    }

    void mountPointIn()
    {
        QFETCH(QByteArray, table);
        QFETCH(QString, mountPoint);
        // The caller decides which devices count. This one accepts two, so one table can serve
        // several rows, and a line such as proc is passed over.
        const std::optional<QString> found = ::mountPointIn(table, [](const QString &device) {
            return device == QLatin1String("/dev/sdb1") || device == QLatin1String("/dev/fd0");
        });
        // The test is for null, not for empty: a row without a mount point holds QString().
        QCOMPARE(found.has_value(), !mountPoint.isNull());
        if (found) {
            QCOMPARE(*found, mountPoint);
        }
    }

    void folderMedium_volumeIdentity_data()
    {
        QTest::addColumn<QByteArrayList>("mounts"); // of ROOT, the medium's folder, and DEVICE
        QTest::addColumn<QStringList>("links");     // under the links folder; "=other" leads elsewhere
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("serial");
        // The words in capitals are placeholders that the test replaces with real paths. A varying
        // number of optional fields, here shared:7, stands before the lone dash, so the type and
        // the device must be looked for after the dash and not at a fixed position.
        const QByteArray mounted = "36 25 8:17 / ROOT rw,relatime shared:7 - vfat DEVICE rw,fmask=0022";
        // The link's name holds a blank as \x20, so GAMES\x201 is the label "GAMES 1". The two
        // links marked "=other" lead to a second device and must never supply the answer.
        const QStringList both{"by-label/GAMES\\x201", "by-uuid/1A2B-3C4D", "by-label/OTHER=other",
                               "by-uuid/9999-0000=other"};
        QTest::newRow("label and UUID of the device") << QByteArrayList{mounted} << both << "GAMES 1"
                                                      << "1A2B-3C4D";
        QTest::newRow("UUID alone") << QByteArrayList{mounted} << QStringList{"by-uuid/1A2B-3C4D"} << ""
                                    << "1A2B-3C4D";
        QTest::newRow("no optional fields")
            << QByteArrayList{"36 25 8:17 / ROOT rw - vfat DEVICE rw"} << both << "GAMES 1"
            << "1A2B-3C4D";
        // A later mount on the same folder covers the earlier one, so the device of the last line
        // counts. If the first one did, the label would be OTHER.
        QTest::newRow("the last mount there wins")
            << QByteArrayList{"36 25 8:18 / ROOT rw - vfat OTHER rw", mounted} << both << "GAMES 1"
            << "1A2B-3C4D";
        // The device's mount is still in the table but hidden under the later one, so its label
        // would be wrong for what the folder now shows.
        QTest::newRow("mounted over by a file system of no device")
            << QByteArrayList{mounted, "37 36 0:40 / ROOT rw - tmpfs tmpfs rw"} << both << ""
            << "";
        // Here the mount point is the folder above the medium's. The medium is on the device but
        // is not its root, and so must not take the volume's label or serial.
        QTest::newRow("a folder below a mount point")
            << QByteArrayList{QByteArray(mounted).replace("ROOT", "PARENT")} << both << ""
            << "";
        QTest::newRow("no link leads to the device")
            << QByteArrayList{mounted} << QStringList{"by-uuid/9999-0000=other"} << ""
            << "";
    }

    // A mount point tells the label and UUID the system's links give for its device; the mount
    // table and the links are the test's own, the devices plain files.
    void folderMedium_volumeIdentity()
    {
        QFETCH(QByteArrayList, mounts);
        QFETCH(QStringList, links);
        QTemporaryDir place;
        const QString root = place.filePath(QStringLiteral("mount point"));
        QVERIFY(QDir().mkpath(root));
        const QString device = place.filePath(QStringLiteral("sdz1"));
        const QString other = place.filePath(QStringLiteral("sdz2"));
        writeMediumFile(device, "device");
        writeMediumFile(other, "other");
        const QString linkFolder = place.filePath(QStringLiteral("disk"));
        // The part before "=" is the link's path: "by-label/OTHER=other" makes by-label/OTHER,
        // which leads to sdz2. A link without the mark leads to sdz1, the device the table names.
        for (const QString &link : links) {
            const QString path = linkFolder + u'/' + link.section(u'=', 0, 0);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(QFile::link(link.contains(u'=') ? other : device, path));
        }
        // The table names the folder canonically, its blank escaped.
        QByteArray table;
        // Each line is taken by value, as the replacements change it while the row's list stays as
        // it was.
        for (QByteArray line : mounts) {
            line.replace("PARENT", QFile::encodeName(QFileInfo(place.path()).canonicalFilePath()));
            line.replace("ROOT", QFile::encodeName(QFileInfo(root).canonicalFilePath()).replace(" ", "\\040"));
            line.replace("DEVICE", QFile::encodeName(device)).replace("OTHER", QFile::encodeName(other));
            table += line + '\n';
        }
        const QString mountInfo = place.filePath(QStringLiteral("mountinfo"));
        writeMediumFile(mountInfo, table);

        FolderMedium medium(root, {mountInfo, linkFolder, {}});
        const VolumeIdentity identity = medium.volumeIdentity();
        QTEST(identity.label, "label");
        QTEST(identity.serial, "serial");
    }

    // A folder that is no mount point, on this system's own table, tells nothing.
    void folderMedium_plainFolderTellsNothing()
    {
        QCOMPARE(FolderMedium(m_dir.path()).volumeIdentity(), VolumeIdentity());
    }

    void systemDrives_folderEntries()
    {
        QTemporaryDir floppy;
        writeMediumFile(floppy.filePath(QStringLiteral("A.TXT")), "a");
        setDrive(QStringLiteral("a"), floppy.path()); // key names ignore letter case
        setDrive(QStringLiteral("B"), m_dir.filePath(QStringLiteral("missing")));
        SystemDrives drives(settings());

        // A value no call would give, so that it shows whether the call wrote to it. It must be
        // replaced when the drive answers and must still be -5 when the drive is not ready.
        qint64 freeKB = -5;
        QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::Done));
        const QStorageInfo storage(floppy.path());
        QVERIFY(qAbs(freeKB - storage.bytesAvailable() / 1024) < 1024); // others may write meanwhile
        qint16 type = -5;
        QCOMPARE(drives.GetFloppyDriveType(1, type), int(Drives::Done));
        // The folder lies on whatever disk the machine has, so the expected type is worked out
        // from that disk's size and not written down as a number.
        QCOMPARE(type, ::driveTypeForSize(storage.bytesTotal()));
        QCOMPARE(names(drives.medium(1)->list(QString())), QStringList{"A.TXT"});

        freeKB = -5;
        QCOMPARE(drives.GetFreeDiskSpaceKB(2, freeKB), int(Drives::NotReady));
        QCOMPARE(freeKB, -5);
        QVERIFY(drives.GetFloppyDriveType(2, type) != Drives::Done);
        QVERIFY_THROWS_EXCEPTION(MediumError, drives.medium(2));

        // Numbers other than 1 and 2 are a wrong parameter, which is a different answer from the
        // one for a drive that has no diskette.
        QCOMPARE(drives.GetFreeDiskSpaceKB(0, freeKB), int(Drives::InvalidFreeSpaceParameter));
        QCOMPARE(drives.GetFreeDiskSpaceKB(3, freeKB), int(Drives::InvalidFreeSpaceParameter));
        QCOMPARE(drives.GetFloppyDriveType(3, type), int(Drives::InvalidTypeParameter));
    }

    void systemDrives_defaultsToTheFloppyDevices()
    {
        // Without settings, drive A falls back to the floppy device. The test can only expect
        // failure where that device does not exist, so it skips elsewhere.
        if (QFileInfo::exists(QStringLiteral("/dev/fd0"))) {
            QSKIP("this machine has a floppy drive");
        }
        SystemDrives drives(settings());
        qint64 freeKB = 0;
        QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::NotReady));
        QVERIFY_THROWS_EXCEPTION(MediumError, drives.medium(1));
    }

    // Why no drive holds a diskette: the path each drive names when it is not there, and where the
    // paths are set; a drive that is set aside or holds a folder adds nothing.
    void noDisketteDetail_namesMissingPaths_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QStringList>("lines"); // "%1" is the test's folder
        // This line comes last, and only when at least one path is missing. With nothing missing
        // the whole text is empty.
        const QString sets = QStringLiteral("Utilities, Drives... sets the paths A: and B: read.");
        QTest::newRow("both missing") << "%1/gone"
                                      << "%1/lost/fd"
                                      << QStringList{"A: %1/gone does not exist.", "B: %1/lost/fd does not exist.",
                                                     sets};
        // A drive whose path exists is left out, even though the other drive is reported.
        QTest::newRow("B missing, A a folder") << "%1"
                                               << "%1/gone" << QStringList{"B: %1/gone does not exist.", sets};
        QTest::newRow("A missing, B not in use") << "%1/gone"
                                                 << "" << QStringList{"A: %1/gone does not exist.", sets};
        QTest::newRow("A a folder, B not in use") << "%1"
                                                  << "" << QStringList{};
    }

    void noDisketteDetail_namesMissingPaths()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QStringList, lines);
        SystemDrives drives(settings());
        drives.setEntry(1, a.arg(m_dir.path()));
        drives.setEntry(2, b.arg(m_dir.path()));
        for (QString &line : lines) {
            line = line.arg(m_dir.path());
        }
        // An empty list joins to an empty string, which is what the last row expects.
        QCOMPARE(noDisketteDetail(drives), lines.join(u'\n'));
    }

    void systemDrives_fileEntriesGoToTheirReader()
    {
        QTemporaryDir contents;
        writeMediumFile(contents.filePath(QStringLiteral("IN.TXT")), "in");
        // The image's content is the path of the folder it stands for, as openImage reads it;
        // listing drive 1 must then show that folder's files.
        writeMediumFile(m_dir.filePath(QStringLiteral("disk.img")), contents.path().toUtf8());
        writeMediumFile(m_dir.filePath(QStringLiteral("broken.img")), QByteArray());
        writeMediumFile(m_dir.filePath(QStringLiteral("notes.txt")), "not a medium");
        setDrive(QStringLiteral("A"), m_dir.filePath(QStringLiteral("disk.img")));

        SystemDrives drives(settings(), openImage);
        qint64 freeKB = 0;
        qint16 type = 0;
        QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::Done));
        QCOMPARE(freeKB, 2048);
        QCOMPARE(drives.GetFloppyDriveType(1, type), int(Drives::Done));
        QCOMPARE(type, 3);
        QCOMPARE(names(drives.medium(1)->list(QString())), QStringList{"IN.TXT"});

        // A file no reader takes, or one its reader cannot read, is a drive without a diskette.
        for (const char *file : {"notes.txt", "broken.img"}) {
            // The same SystemDrives object is kept while the entry changes, so this also checks
            // that the settings are read again at each call and not just when the object is made.
            setDrive(QStringLiteral("A"), m_dir.filePath(QLatin1String(file)));
            QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::NotReady));
            QVERIFY(drives.GetFloppyDriveType(1, type) != Drives::Done);
            QVERIFY_THROWS_EXCEPTION(MediumError, drives.medium(1));
        }
        // Without a reader for files, none is read.
        setDrive(QStringLiteral("A"), m_dir.filePath(QStringLiteral("disk.img")));
        QCOMPARE(SystemDrives(settings()).GetFreeDiskSpaceKB(1, freeKB), int(Drives::NotReady));
    }

    // Paths are bytes: a settings file written by hand with bytes that are not UTF-8 names a
    // folder and an image, whose names come back in the escapes of nameFromNative.
    void systemDrives_pathsThatAreNotUtf8()
    {
        QTemporaryDir media;
        // Declared after media, so it runs before the folder's own removal and first empties it of
        // the names whose bytes a QString cannot hold unescaped.
        const auto emptied = qScopeGuard([&media] { removeNativeContents(media.path()); });
        const QByteArray dir = QFile::encodeName(media.path());
        writeNativeFile(dir + "/fl\xe9/IN\xff.TXT", "in");
        // The image holds its folder's path in escaped form, as text, while the file names on disk
        // hold the raw bytes. Both drives therefore lead to the same folder and must give the same
        // listing.
        writeNativeFile(dir + "/im\xe9.img", (media.path() + QStringLiteral("/fl\\xe9")).toUtf8());
        writeNativeFile(QFile::encodeName(settings()), "[Drives]\nA=" + dir + "/fl\xe9\nB=" + dir + "/im\xe9.img\n");

        SystemDrives drives(settings(), openImage);
        for (int drive : {1, 2}) {
            qint64 freeKB = -5;
            QCOMPARE(drives.GetFreeDiskSpaceKB(drive, freeKB), int(Drives::Done));
            QCOMPARE(names(drives.medium(drive)->list(QString())), QStringList{"IN\\xff.TXT"});
            QCOMPARE(drives.medium(drive)->open(QStringLiteral("IN\\xff.TXT"))->readAll(), QByteArray("in"));
        }
        const QString folder = media.path() + QStringLiteral("/fl\\xe9");
        const DriveEntryCheck check = ::checkDriveEntry(folder, openImage);
        QVERIFY(check.usable);
        QCOMPARE(check.text, QStringLiteral("Folder"));
        // Below a home folder, and in a working folder, whose names hold such bytes.
        const QByteArray home = qgetenv("HOME");
        // HOME is put back right after the call and before the comparisons, since a failed
        // comparison leaves the test and would leave the changed value to later ones.
        qputenv("HOME", dir + "/fl\xe9");
        const DriveEntryCheck inHome = ::checkDriveEntry(QStringLiteral("~/"), openImage);
        qputenv("HOME", home);
        QCOMPARE(inHome.entry, folder);
        QVERIFY(inHome.usable);
        const QString previous = QDir::currentPath();
        // The system's own call takes the raw bytes of the path. The old folder is restored before
        // anything is compared, for the same reason as HOME.
        QCOMPARE(::chdir(QByteArray(dir + "/fl\xe9").constData()), 0);
        const DriveEntryCheck relative = ::checkDriveEntry(QStringLiteral("IN\\xff.TXT"), openImage);
        QDir::setCurrent(previous);
        QCOMPARE(relative.entry, folder + QStringLiteral("/IN\\xff.TXT"));
        QCOMPARE(relative.text, folder + QStringLiteral("/IN\\xff.TXT is not a medium Voldex can read"));

        // Written back, the path is its bytes again.
        const QString image = PrivateProfile::readPath(settings(), QStringLiteral("Drives"), QStringLiteral("B"));
        QCOMPARE(image, media.path() + QStringLiteral("/im\\xe9.img"));
        QVERIFY(PrivateProfile::writePath(settings(), QStringLiteral("Drives"), QStringLiteral("A"), image));
        QFile written(settings());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file is searched as bytes, so an escape written out as text would not match. Drive A
        // held the folder before, so the line can only come from the write above.
        QVERIFY(written.readAll().contains(QByteArray("A=" + dir + "/im\xe9.img\n")));
    }

    void checkDriveEntry_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("text");
        const QString dir = m_dir.path();
        // This image leads to the test folder itself. The files are written once, before the rows
        // run, and remain because init removes only the settings file.
        writeMediumFile(dir + QStringLiteral("/disk.img"), dir.toUtf8());
        writeMediumFile(dir + QStringLiteral("/broken.img"), QByteArray());
        writeMediumFile(dir + QStringLiteral("/notes.txt"), "not a medium");
        QTest::newRow("folder") << dir << dir << true << "Folder";
        QTest::newRow("image the reader takes") << dir + "/disk.img" << dir + "/disk.img" << true << "Image file";
        QTest::newRow("file no reader takes")
            << dir + "/notes.txt" << dir + "/notes.txt" << false << dir + "/notes.txt is not a medium Voldex can read";
        QTest::newRow("image the reader cannot read")
            << dir + "/broken.img" << dir + "/broken.img" << false << "damaged image";
        QTest::newRow("missing") << dir + "/gone.img" << dir + "/gone.img" << false
                                 << dir + "/gone.img does not exist.";
        // A path that goes on below a plain file is told as missing, like one whose last part is
        // absent.
        QTest::newRow("below a file") << dir + "/notes.txt/a" << dir + "/notes.txt/a" << false
                                      << dir + "/notes.txt/a does not exist.";
        QTest::newRow("character device")
            << "/dev/null"
            << "/dev/null" << false << "/dev/null is neither a folder, a device nor a file";
        // The folder x does not exist, so the dots must be resolved in the text before the path is
        // looked up; otherwise this would count as missing.
        QTest::newRow("blanks around, dots inside")
            << "  " + dir + "/./x/../disk.img " << dir + "/disk.img" << true << "Image file";
        QTest::newRow("relative") << "disk.img" << dir + "/disk.img" << true << "Image file";
        QTest::newRow("home folder") << "~" << QDir::homePath() << true << "Folder";
        // Blanks are trimmed first, so this is an empty entry and gets a request for a path
        // instead of a message about one.
        QTest::newRow("nothing") << " "
                                 << "" << false << "Name a folder, a device or an image file.";
    }

    void checkDriveEntry()
    {
        QFETCH(QString, path);
        QFETCH(QString, entry);
        QFETCH(bool, usable);
        QFETCH(QString, text);
        const QString previous = QDir::currentPath();
        // The row with a relative path counts on this working folder: "disk.img" must become a
        // full path below it. The old folder is restored before the comparisons can end the test.
        QDir::setCurrent(m_dir.path());
        const DriveEntryCheck check = ::checkDriveEntry(path, openImage);
        QDir::setCurrent(previous);
        QCOMPARE(check.entry, entry);
        QCOMPARE(check.text, text);
        QCOMPARE(check.usable, usable);
    }

    void systemDrives_blockDeviceIsReadAtItsMountPoint()
    {
        // Any block device serves; the mount table is the test's own.
        const QString device = QStringLiteral("/dev/loop0");
        // The word struct is required, as stat is also the name of the function called below.
        struct stat info
        {};
        if (stat(QFile::encodeName(device).constData(), &info) != 0 || !S_ISBLK(info.st_mode)) {
            QSKIP("no block device /dev/loop0 to name");
        }
        QTemporaryDir mountPoint;
        writeMediumFile(mountPoint.filePath(QStringLiteral("ON.DSK")), "x");
        const QString table = m_dir.filePath(QStringLiteral("mounts"));
        // Another device comes first, so taking the first line of the table would lead to the
        // wrong folder.
        writeMediumFile(table, "/dev/other /elsewhere vfat ro 0 0\n" + device.toUtf8() + ' ' +
                                   mountPoint.path().toUtf8() + " vfat ro 0 0\n");
        setDrive(QStringLiteral("A"), device);

        SystemDrives drives(settings(), {}, table);
        qint64 freeKB = -5;
        QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::Done));
        QVERIFY(freeKB >= 0);
        QCOMPARE(names(drives.medium(1)->list(QString())), QStringList{"ON.DSK"});

        // Not mounted: no diskette.
        writeMediumFile(table, "/dev/other /elsewhere vfat ro 0 0\n");
        // The table was rewritten under the same object, so this passes only if the mount is
        // looked up anew at each call; a diskette mounted or removed later is then noticed.
        QCOMPARE(drives.GetFreeDiskSpaceKB(1, freeKB), int(Drives::NotReady));
        try {
            drives.medium(1);
            QFAIL("an unmounted device gave a medium");
        } catch (const MediumError &error) {
            QCOMPARE(error.text(), QStringLiteral("/dev/loop0 is not mounted"));
        }
    }
};

// The include that follows brings in the meta-object code of the class, which is needed here
// because the class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDrives)
#include "tst_drives.moc"
