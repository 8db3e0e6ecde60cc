/*
 * Checks that diskettes and CD-ROMs given as image files can be added to the catalog and updated
 * as if they lay in drive A: or B:. The images are built with mtools, mkfs.fat and xorriso, and
 * mdir's listing of the same image serves as an independent witness of what should be logged. A
 * test names an image in the settings with setDrive(), runs the add or update command through its
 * real windows, then reads the rows back from the catalog. Answers to message boxes are queued
 * before the command that raises them, and cleanup() checks that none is left over. Other tests
 * damage an image byte by byte, swap the medium between add and update, or drive the window that
 * sets the two paths.
 */
#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "logging/windows/adddisk.h"
#include "logging/windows/confirmlists.h"
#include "media/foldermedium.h"
#include "media/images/diskimage.h"
#include "media/systemdrives.h"
#include "media/windows/setdrives.h"
#include "platform/folderbrowser.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "support/catalogfixtures.h"
#include "support/diskimages.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"
#include "support/zipfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <functional>

using namespace DiskImages;

using Patch = std::function<void(QByteArray &)>;
// Lets a test table carry patch functions: addColumn<Patch>() and QFETCH move them through Qt's
// meta-type system as they do strings.
Q_DECLARE_METATYPE(Patch)

namespace {

// A row as the catalog and mdir both can tell it: folder path, name, size, time to the minute.
struct Row
{
    QString path;
    QString name;
    qint64 size = 0;
    // Cut by toMinute() on the catalog's side, as mdir lists hours and minutes but no seconds.
    // Without the cut, a file of 15:30:42 would never equal its listed 15:30.
    QDateTime minute;

    // Compares all four fields, so one QCOMPARE of two lists checks names, sizes, times and the
    // order of the rows at once.
    friend bool operator==(const Row &, const Row &) = default;
    // QCOMPARE finds this by argument lookup and prints the result when two rows differ. It must
    // return memory from new[], as qstrdup() does, because QTest frees the text itself.
    friend char *toString(const Row &row)
    {
        return qstrdup(qPrintable(
            QStringLiteral("%1%2 %3 %4").arg(row.path, row.name).arg(row.size).arg(row.minute.toString(Qt::ISODate))));
    }
};

// Builds the time anew from its hour and minute, so seconds and milliseconds become 0: 23:59:58
// gives 23:59:00 of the same day, never the next one.
QDateTime toMinute(const QDateTime &time)
{
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute()));
}

} // namespace

// Drives A: and B: naming image files, read through the FAT reader as the program does it.
class TestImageDrive final : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run, so a test's images must either have names of their own or be
    // removed before they are built again.
    QTemporaryDir m_dir;
    // The session's services are made with this object in init(). It is declared before m_fixture
    // and released after it in cleanup(), so the session does not outlive its drives.
    std::unique_ptr<SystemDrives> m_drives;
    std::unique_ptr<SessionFixture> m_fixture;
    // The parent handed to the commands for the windows they open. It is never shown itself.
    std::unique_ptr<QWidget> m_main;

    QString local(const QString &name) const { return m_dir.filePath(name); }

    // Points a drive at an image, a folder or a missing path by writing the settings file that
    // m_drives reads. A failing QVERIFY here marks the test as failed but returns from this helper
    // alone, and the calling test runs on; the same holds for add() and updateAccepted().
    void setDrive(const QString &key, const QString &value)
    {
        QVERIFY(PrivateProfile::write(m_fixture->session.settingsPath(), QStringLiteral("Drives"), key, value));
    }

    // Adds a disk of that name through the add command, ZIP option ticked, "All folder levels" as
    // asked.
    void add(const QString &name, bool allLevels = false)
    {
        // The first function starts the command, which blocks in the modal dialog. The second
        // fills the dialog in from inside that wait. The result is false when the dialog never
        // appears, which QVERIFY reports.
        QVERIFY(
            whileModal<AddDisk>([this] { AddNewDisk(m_fixture->session, m_main.get()); },
                                [&name, allLevels](AddDisk &dialog) {
                                    dialog.findChild<QCheckBox *>(QStringLiteral("GetZip"))->setChecked(true);
                                    dialog.findChild<QCheckBox *>(QStringLiteral("AllLevels"))->setChecked(allLevels);
                                    auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("NewName"));
                                    QTest::keyClicks(box, name);
                                    // Return in the name box accepts the dialog, so both options
                                    // have to be set before it.
                                    QTest::keyClick(box, Qt::Key_Return);
                                }));
    }

    // Reads the rows in the order the catalog holds them, because the tests compare the order of
    // the walk too. Sorting here would hide a walk that goes through the folders wrongly.
    QList<Row> loggedRows(qint64 diskId) const
    {
        QList<Row> rows;
        for (const FileRecord &file : m_fixture->session.catalog()->files(diskId, FileOrder::Natural)) {
            rows.append({file.FilePath, file.FileName, file.FileSize, toMinute(file.TimeStamp)});
        }
        return rows;
    }

    // A 1.44 MB diskette with folders GAMES (an archive, a folder inside) and DOCS, hidden and
    // system files and a label.
    QString gamesDiskette(const QString &name) const
    {
        // The image is removed first and made again by mformat -C, so a second call with the same
        // name starts from a clean diskette. The attributes are set after the copies, as mattrib
        // needs the files to be there.
        const QString image = local(name);
        QFile::remove(image);
        const QString c = QStringLiteral("mcopy");
        const QString m = QStringLiteral("-m"); // keep the files' times
        const bool built = buildImage(image, {{"mformat", "-C", "-f", "1440", "::"},
                                              {"mlabel", "::GAMES 1"},
                                              {"mmd", "::GAMES", "::GAMES/SUB", "::DOCS"},
                                              {c, m, local("README.TXT"), "::README.TXT"},
                                              {c, m, local("README.TXT"), "::HIDDEN.TXT"},
                                              {c, m, local("README.TXT"), "::IO.SYS"},
                                              {"mattrib", "+h", "::HIDDEN.TXT"},
                                              {"mattrib", "+s", "::IO.SYS"},
                                              {c, m, local("DOOM.ZIP"), "::GAMES/DOOM.ZIP"},
                                              {c, m, local("LEVEL.DAT"), "::GAMES/LEVEL.DAT"},
                                              {c, m, local("README.TXT"), "::GAMES/SUB/DEEP.TXT"},
                                              {c, m, local("LEVEL.DAT"), "::DOCS/NOTE.TXT"}});
        // A null string tells the caller that one of the tools failed. Tests check for it so that
        // a failed build is not taken for a reader's fault.
        return built ? image : QString();
    }

    // The files of a games diskette as mdir lists them, in the walk's order: GAMES, DOCS, the root.
    static QList<Row> mdirRows(const QString &image)
    {
        // GAMES/SUB is not in the list, as an add without all levels stops at the folders of the
        // root; DEEP.TXT is therefore not expected. The empty name stands for the root and gives
        // the path A:\, while GAMES gives A:\GAMES\.
        QList<Row> expected;
        for (const QString &folder : {QStringLiteral("GAMES"), QStringLiteral("DOCS"), QString()}) {
            // The last argument leaves hidden and system files out, just as the catalog does; true
            // lists them as well.
            for (const MdirEntry &entry : mdir(image, folder, false)) {
                if (!entry.folder) {
                    expected.append({folder.isEmpty() ? QStringLiteral("A:\\") : "A:\\" + folder + "\\", entry.name,
                                     entry.size, entry.modified});
                }
            }
        }
        return expected;
    }

    // Runs the update command on the current disk and accepts its confirmation window, which
    // opens once the image has been read. Queue the answers to the message boxes first.
    void updateAccepted()
    {
        // Fails when the confirmation window does not open, for example when the command ended at
        // a message box. Where an update may be refused, the test calls whileModal itself and
        // looks at its result.
        QVERIFY(whileModal<ConfirmLists>(
            [this] { UpdateCurrentDisk(m_fixture->session, m_main.get()); },
            [](ConfirmLists &window) { QTest::mouseClick(child<QPushButton>(&window, "btnAccept"), Qt::LeftButton); }));
    }

    // A medium as a row names it: "fat LABEL SERIAL" (mkfs.fat; "-" for no label), "iso LABEL"
    // (xorriso) or "folder"; each holds README.TXT.
    QString medium(const QString &what, const QString &name) const
    {
        // "fat GAMES1 5E6F7A8B" splits into kind, label and serial, "iso GAMES_CD" into two parts
        // and "folder" into one. The later parts may therefore be read only inside the branch of
        // their kind.
        const QStringList parts = what.split(u' ');
        // A folder of each test's and row's own, as a row may make a folder where another made an image.
        const QString path = local(QStringLiteral("%1/%2/%3")
                                       .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                            QString::fromUtf8(QTest::currentDataTag()), name));
        // The tools do not make the folders above their output file, so these have to be there
        // first.
        QDir().mkpath(QFileInfo(path).path());
        if (parts.first() == QLatin1String("folder")) {
            writeMediumFile(path + QStringLiteral("/README.TXT"), "folder");
            return path;
        }
        // mkfs.fat -C refuses to write over a file that exists.
        QFile::remove(path);
        QProcess tool;
        if (parts.first() == QLatin1String("iso")) {
            writeMediumFile(path + QStringLiteral(".tree/README.TXT"), "cd");
            tool.start(QStringLiteral("xorriso"), {"-as", "mkisofs", "-quiet", "-J", "-V", parts.at(1), "-o", path,
                                                   path + QStringLiteral(".tree")});
        } else {
            // Without a label the -n option is left out altogether rather than given an empty
            // value.
            const QStringList label =
                parts.at(1) == QLatin1String("-") ? QStringList() : QStringList{"-n", parts.at(1)};
            // The size is counted in blocks of 1024 bytes, so 1440 makes a 1.44 MB diskette.
            tool.start(QStringLiteral("mkfs.fat"), label + QStringList{"-i", parts.at(2), "-C", path, "1440"});
        }
        // A tool that is not installed lands here too, as waitForFinished() is false for a process
        // that never started. The warning names the medium, and the caller sees an empty path.
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
            qWarning().noquote() << what << "failed:" << tool.readAllStandardError();
            return {};
        }
        // A CD image got its README.TXT from the tree it was made of. A FAT image comes empty from
        // mkfs.fat and is filled here.
        if (parts.first() == QLatin1String("fat") && !mtools("mcopy", path, {local("README.TXT"), "::README.TXT"})) {
            return {};
        }
        return path;
    }

    // Full names in logged order, for tests where sizes and times do not matter.
    QStringList fullNames(qint64 diskId) const
    {
        QStringList names;
        for (const Row &row : loggedRows(diskId)) {
            names.append(row.path + row.name);
        }
        return names;
    }

    // Gives -1 unless the catalog holds exactly one disk, so an add that failed, or one that
    // recorded a second disk, does not pass for a valid ID.
    qint64 onlyDiskId() const
    {
        const QList<DiskRecord> disks = m_fixture->session.catalog()->disks(DiskOrder::DiskName);
        return disks.size() == 1 ? disks.constFirst().ID : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // All times set here have even seconds. FAT stores the time of change in steps of two
        // seconds, so 15:30:42 comes back unchanged and can be compared to the second, which an
        // odd second could not.
        writeMediumFile(local("README.TXT"), "Read me first.\r\n", QDateTime(QDate(2021, 7, 14), QTime(15, 30, 42)));
        writeMediumFile(local("LEVEL.DAT"), QByteArray(3000, 'L'), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
        // Two entries with contents of 9 and 3 bytes, one of them in a folder of the archive and
        // with a date of its own. add_logsTheImageAsMdirListsIt() looks for these sizes and dates
        // in the logged archive.
        writeMediumFile(local("DOOM.ZIP"),
                        craftZip({{"DOOM.EXE", "exe bytes", 0}, {"DATA/DOOM1.WAD", "wad", 0, dosDate(1994, 1, 2)}}),
                        QDateTime(QDate(1998, 3, 7), QTime(14, 7, 8)));
    }

    void init()
    {
        // The drives read their [Drives] entries from the session's own settings file.
        m_fixture = std::make_unique<SessionFixture>(
            [this](SessionFixture &fixture) {
                // Made inside the callback because the path of the settings file hangs on the
                // fixture's home folder, which is not known before the fixture is being
                // constructed.
                m_drives =
                    std::make_unique<SystemDrives>(fixture.home.filePath(QStringLiteral("voldex.ini")), openDiskImage);
                return replacing(fixture.standIns.services, *m_drives);
            },
            SessionFixture::Prepare());
        m_fixture->session.openViews();
        m_main = std::make_unique<QWidget>();
        // An empty entry for B: stands for /dev/fd1, as chooseDrives_showsEachDrive() shows. A
        // path that is surely missing keeps the tests from depending on a real diskette drive of
        // the machine.
        setDrive(QStringLiteral("B"), local(QStringLiteral("no-such-drive")));
    }

    void cleanup()
    {
        // Fails a test whose expected message boxes did not all appear. A test that queues an
        // answer therefore also claims that the box comes up.
        QVERIFY(m_fixture->standIns.messages.allAnswered());
        // The order matters: first the window the commands used as parent, then the session, last
        // the drives its services refer to.
        m_main.reset();
        m_fixture.reset();
        m_drives.reset();
    }

    // The whole disk as mdir sees it: each folder of the root from the last to the first, then the
    // root; hidden and system files, the label and the folder two levels down left out.
    void add_logsTheImageAsMdirListsIt()
    {
        const QString image = gamesDiskette(QStringLiteral("games.img"));
        QVERIFY(!image.isEmpty());
        setDrive(QStringLiteral("A"), image);
        add(QStringLiteral("Games 1"));

        const qint64 diskId = onlyDiskId();
        // onlyDiskId() gives -1 when nothing was added, so the test stops here before constFirst()
        // is called on an empty list.
        QVERIFY(diskId > 0);
        const DiskRecord disk = m_fixture->session.catalog()->disks(DiskOrder::DiskName).constFirst();
        QCOMPARE(disk.Format, QStringLiteral("3½"));
        QCOMPARE(disk.Capacity, QStringLiteral("1.44 MB"));
        // The catalog counts free space in whole KB, so mdir's bytes are divided with the
        // remainder dropped.
        QCOMPARE(disk.SpaceAvailable, mdirBytesFree(image) / 1024);

        const QList<Row> expected = mdirRows(image);
        QCOMPARE(loggedRows(diskId), expected);
        // Two empty lists would also compare equal. The count proves that mdir did list the files
        // and that the comparison above had something to compare.
        QCOMPARE(expected.size(), 4); // DOOM.ZIP, LEVEL.DAT, NOTE.TXT, README.TXT
        // Shows that HIDDEN.TXT really is on the image. Its absence from the logged rows is then
        // the walk's doing and not a copy that failed.
        const QList<MdirEntry> everything = mdir(image, QString(), true);
        QVERIFY(std::any_of(everything.cbegin(), everything.cend(),
                            [](const MdirEntry &e) { return e.name == QLatin1String("HIDDEN.TXT"); }));

        // The rows are read again as full records, as Row has no seconds and no archive flag. The
        // root is walked last, so the last record is its README.TXT; GAMES comes first, with
        // DOOM.ZIP at its head.
        const QList<FileRecord> files = m_fixture->session.catalog()->files(diskId, FileOrder::Natural);
        QCOMPARE(files.last().TimeStamp, QDateTime(QDate(2021, 7, 14), QTime(15, 30, 42))); // to the second
        const FileRecord &archive = files.first();
        QCOMPARE(archive.FileName, QStringLiteral("DOOM.ZIP"));
        QVERIFY(archive.ZipInfo);
        QStringList entries;
        for (const ZipEntryRecord &entry : ZipEntryRows(*m_fixture->session.catalog()).ofArchive(archive.FileID)) {
            entries.append(
                QStringLiteral("%1 %2 %3").arg(entry.ItemFileName, entry.ItemDate).arg(entry.ItemUncompressed));
        }
        // Sorted because the order of the entries inside the archive is not what is checked here.
        entries.sort();
        // Each text is name, date and unpacked size. Names come out in lower case and without
        // their folder, so DATA/DOOM1.WAD becomes doom1.wad; "exe bytes" has 9 characters and
        // "wad" has 3.
        QCOMPARE(entries, QStringList({"doom.exe 03/07/98 9", "doom1.wad 01/02/94 3"}));
    }

    void badImage_isNoDiskette_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detail"); // after the image's path; empty: no detail
        // A zeroed 64 KB block with the NTFS name in the place where a boot sector holds it, 3
        // bytes in. That is enough for the reader to name the kind of volume in its message.
        QByteArray ntfs(65536, 0);
        ntfs.replace(3, 8, "NTFS    ");
        QTest::newRow("text named as an image")
            << "notes.img" << QByteArray("not a diskette\n") << " is not a FAT disk image.";
        QTest::newRow("empty image") << "empty.ima" << QByteArray() << " is not a FAT disk image.";
        // 4096 bytes are 8 sectors of 512: the boot sector and 7 of the 9 sectors of the first
        // FAT. The boot sector still reads well, so the reader can tell a diskette cut short from
        // a file that is none.
        QTest::newRow("cut short in its FAT")
            << "short.vfd" << readFile(gamesDiskette(QStringLiteral("whole.img"))).first(4096)
            << " is cut short: its file allocation table or root folder is missing.";
        QTest::newRow("a volume of another kind")
            << "c.bin" << ntfs << " holds an NTFS volume, which Voldex does not read.";
        // The same bytes as in the first row under another name. With .txt the message says
        // nothing about A:, so the name decides whether a reader gives a reason.
        QTest::newRow("a file of another kind") << "notes.txt" << QByteArray("not a diskette\n") << QString();
    }

    // A drive naming a bad image does not answer, so the probe tries B: and finds nothing; the
    // message says why the image is not read, when its reader can tell.
    void badImage_isNoDiskette()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        writeFile(local(name), bytes);
        setDrive(QStringLiteral("A"), local(name));
        qint64 freeKB = 0;
        // Drive 1 is A:. The probe answers with a code and not with a size, which is how the add
        // command learns to go on to B:.
        QCOMPARE(m_drives->GetFreeDiskSpaceKB(1, freeKB), int(Drives::NotReady));

        m_fixture->standIns.messages.expect(MessageBox::Ok);
        add(QStringLiteral("bad"));
        // B: names a path that is not there: the message says so, and where the paths are set.
        const QString missingB =
            QStringLiteral("B: ") + local(QStringLiteral("no-such-drive")) +
            QStringLiteral(" does not exist.\nUtilities, Drives... sets the paths A: and B: read.");
        // The line about A: appears only when there is a detail to tell. For notes.txt the message
        // goes straight from its heading to the line about B:.
        const QString text = QStringLiteral("No diskette in drives!\n\n") +
                             (detail.isEmpty() ? QString() : QStringLiteral("A: ") + local(name) + detail + u'\n') +
                             missingB;
        // The whole list is compared, so a second message box would fail the test as well as a
        // wrong text.
        QCOMPARE(m_fixture->standIns.messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{{text, MessageBox::Exclamation, QStringLiteral("Error!")}}));
        QVERIFY(m_fixture->session.catalog()->disks(DiskOrder::DiskName).isEmpty());
    }

    void badImageInA_diskInB_readsB()
    {
        // Bytes that form no boot sector, under a name that counts as an image, so A: is tried and
        // turned down. No answer is queued, as an add that finds a diskette in B: has nothing to
        // report.
        writeFile(local(QStringLiteral("bad.img")), QByteArray(2048, 'x'));
        setDrive(QStringLiteral("A"), local(QStringLiteral("bad.img")));
        setDrive(QStringLiteral("B"), gamesDiskette(QStringLiteral("inb.img")));
        add(QStringLiteral("from B"));
        const QList<Row> rows = loggedRows(onlyDiskId());
        QCOMPARE(rows.size(), 4);
        // The logged path carries the letter of the drive that was read, not that of the first one
        // tried.
        QCOMPARE(rows.last().path + rows.last().name, QStringLiteral("B:\\README.TXT"));
    }

    // An image three folder levels deep, made by mkfs.fat and filled by mtools, added with and
    // without every level, then updated after a file was added and one removed down there with
    // the setting turned the other way meanwhile: each walk reads the folders mdir lists, as
    // deep as the add did.
    void depth_ofAFatImage_data()
    {
        QTest::addColumn<bool>("allLevels");
        QTest::newRow("first level") << false;
        QTest::newRow("all levels") << true;
    }

    void depth_ofAFatImage()
    {
        QFETCH(bool, allLevels);
        // Each row of the table builds an image of its own, so the changes made in one row do not
        // reach the other.
        const QString image = local(QStringLiteral("deep%1.img").arg(allLevels));
        QFile::remove(image);
        QProcess mkfs;
        mkfs.start(QStringLiteral("mkfs.fat"), {QStringLiteral("-C"), image, QStringLiteral("1440")});
        QVERIFY(mkfs.waitForFinished() && mkfs.exitStatus() == QProcess::NormalExit && mkfs.exitCode() == 0);
        const QString c = QStringLiteral("mcopy");
        const QString m = QStringLiteral("-m");
        QVERIFY(buildImage(image, {{"mmd", "::GAMES", "::GAMES/DOOM", "::GAMES/DOOM/WADS", "::DOCS"},
                                   {c, m, local("README.TXT"), "::README.TXT"},
                                   {c, m, local("LEVEL.DAT"), "::GAMES/LEVEL.DAT"},
                                   {c, m, local("DOOM.ZIP"), "::GAMES/DOOM/DOOM.ZIP"},
                                   {c, m, local("LEVEL.DAT"), "::GAMES/DOOM/WADS/DOOM1.WAD"},
                                   {c, m, local("README.TXT"), "::GAMES/DOOM/WADS/README.TXT"},
                                   {c, m, local("README.TXT"), "::DOCS/NOTE.TXT"}}));
        // The folders in walk order, each folder's own folders before it.
        const QStringList folders = allLevels ? QStringList({"GAMES/DOOM/WADS", "GAMES/DOOM", "GAMES", "DOCS", ""})
                                              : QStringList({"GAMES", "DOCS", ""});
        // Both names are captured by reference and the image is listed anew on each call. The same
        // function thus gives the expected rows before the change and after it.
        const auto mdirFiles = [&image, &folders] {
            QList<Row> rows;
            for (const QString &folder : folders) {
                const QString path = QStringLiteral("A:\\") + QString(folder).replace(u'/', u'\\') +
                                     (folder.isEmpty() ? QString() : QStringLiteral("\\"));
                for (const MdirEntry &entry : mdir(image, folder, false)) {
                    if (!entry.folder) {
                        rows.append({path, entry.name, entry.size, entry.modified});
                    }
                }
            }
            return rows;
        };
        setDrive(QStringLiteral("A"), image);
        add(QStringLiteral("Deep"), allLevels);
        const qint64 diskId = onlyDiskId();
        QCOMPARE(loggedRows(diskId), mdirFiles());
        // All six copied files with every level; without, just GAMES\LEVEL.DAT, DOCS\NOTE.TXT and
        // the root's README.TXT.
        QCOMPARE(loggedRows(diskId).size(), allLevels ? 6 : 3);
        if (allLevels) {
            // Index 2, as the two files of WADS come before those of its parent folder DOOM.
            const FileRecord archive = m_fixture->session.FileData.at(2);
            QCOMPARE(archive.FilePath + archive.FileName, QStringLiteral("A:\\GAMES\\DOOM\\DOOM.ZIP"));
            QVERIFY(archive.ZipInfo);
            QCOMPARE(ZipEntryRows(*m_fixture->session.catalog()).ofArchive(archive.FileID).size(), 2);
        }

        // Turned to the opposite of what the add used. The update can then log the right rows only
        // if it goes by the depth recorded with the disk and not by the present setting.
        QVERIFY(m_fixture->writeSetting(QStringLiteral("Options"), QStringLiteral("AllLevels"),
                                        allLevels ? QStringLiteral("0") : QStringLiteral("1")));
        m_fixture->session.readSettings();
        QVERIFY(buildImage(image, {{"mdel", "::GAMES/DOOM/WADS/DOOM1.WAD"},
                                   {c, m, local("LEVEL.DAT"), "::GAMES/DOOM/WADS/DOOM2.WAD"}}));
        m_fixture->standIns.messages.expect(MessageBox::Ok);
        updateAccepted();
        // In the image DOOM2.WAD is listed first in WADS, ahead of README.TXT, so mdir names it at
        // the head of all six rows. The catalog appends it as a new row, and turning the list by
        // one moves it from first to last. At the first level nothing changes, as WADS is not
        // read.
        QList<Row> expected = mdirFiles();
        if (allLevels) {
            // The rows found again stay where they were logged; the new file comes last.
            std::rotate(expected.begin(), expected.begin() + 1, expected.end());
        }
        QCOMPARE(loggedRows(diskId), expected);
        // An update must leave the disk's own depth as it was, or the next one would read other
        // folders.
        QCOMPARE(m_fixture->session.catalog()->disks(DiskOrder::DiskName).constFirst().AllLevels, allLevels);
    }

    // A CD-ROM image made by xorriso is walked to every level as a FAT image is, under its Joliet
    // names.
    void allLevels_ofACdRomImage()
    {
        const QString tree = local(QStringLiteral("cdtree"));
        writeMediumFile(tree + QStringLiteral("/Read me.txt"), "readme");
        writeMediumFile(tree + QStringLiteral("/Games/Doom II/Master Levels/Virgil.wad"), "wad");
        writeMediumFile(tree + QStringLiteral("/Games/Doom II/Doom2.wad"), "wad");
        const QString image = local(QStringLiteral("deep.iso"));
        QFile::remove(image);
        QProcess xorriso;
        // Names with blanks and small letters, such as "Master Levels", do not fit plain ISO 9660.
        // Finding them in the catalog shows that the longer names of the image were used.
        xorriso.start(QStringLiteral("xorriso"),
                      {"-as", "mkisofs", "-quiet", "-J", "-R", "-V", "DEEP CD", "-o", image, tree});
        QVERIFY(xorriso.waitForFinished() && xorriso.exitStatus() == QProcess::NormalExit && xorriso.exitCode() == 0);
        setDrive(QStringLiteral("A"), image);
        add(QStringLiteral("CD"), true);
        // Deepest folder first and the root last, the same order as for a FAT image.
        QCOMPARE(fullNames(onlyDiskId()), QStringList({"A:\\Games\\Doom II\\Master Levels\\Virgil.wad",
                                                       "A:\\Games\\Doom II\\Doom2.wad", "A:\\Read me.txt"}));
    }

    // Walking every level, a damaged image whose folder holds a folder above it (its first
    // cluster the other's) skips that folder and ends; an update keeps what the catalog holds of it.
    void allLevels_damagedFolderLoop_endsTheWalk()
    {
        const QString image = local(QStringLiteral("loop.img"));
        QFile::remove(image);
        QVERIFY(buildImage(image, {{"mformat", "-C", "-f", "1440", "::"},
                                   {"mmd", "::GAMES", "::GAMES/DOOM", "::GAMES/DOOM/WADS"},
                                   {"mcopy", local("LEVEL.DAT"), "::GAMES/DOOM/WADS/DOOM1.WAD"},
                                   {"mcopy", local("README.TXT"), "::GAMES/README.TXT"}}));
        setDrive(QStringLiteral("A"), image);
        add(QStringLiteral("Loop"), true);
        const qint64 diskId = onlyDiskId();
        QCOMPARE(fullNames(diskId), QStringList({"A:\\GAMES\\DOOM\\WADS\\DOOM1.WAD", "A:\\GAMES\\README.TXT"}));

        // The damage is done on the raw bytes, as mtools would not build such an image. The sound
        // image was added before, so the catalog already holds rows below the folder that is about
        // to break.
        QByteArray bytes = readFile(image);
        // Directory entries hold names as 11 characters, 8 for the name and 3 for the extension,
        // filled with blanks. The search goes down level by level: GAMES in the root gives a
        // cluster, that cluster holds the entry of DOOM, and DOOM's cluster holds that of WADS.
        const quint16 games = firstCluster(bytes, entryOffset(bytes, rootOffset, "GAMES      "));
        const quint16 doom = firstCluster(bytes, entryOffset(bytes, clusterOffset(games), "DOOM       "));
        // WADS now starts where GAMES does, so opening it would show GAMES again, with DOOM and
        // WADS inside it, without end. DOOM1.WAD can no longer be reached, yet its row has to
        // stay.
        setFirstCluster(bytes, entryOffset(bytes, clusterOffset(doom), "WADS       "), games);
        writeFile(image, bytes);
        // Two boxes come up in this order: the request for the diskette, then the list of what was
        // skipped.
        m_fixture->standIns.messages.expect(MessageBox::Ok);
        m_fixture->standIns.messages.expect(MessageBox::Ok);
        updateAccepted();
        QCOMPARE(fullNames(diskId), QStringList({"A:\\GAMES\\DOOM\\WADS\\DOOM1.WAD", "A:\\GAMES\\README.TXT"}));
        QCOMPARE(m_fixture->standIns.messages.shown().value(1).text.section(u'\n', 2, 2),
                 QStringLiteral("A:\\GAMES\\DOOM\\WADS\\: The folder GAMES/DOOM/WADS in %1 is damaged.").arg(image));
    }

    // The image changes between two runs (a file removed, one added, one rewritten); the update
    // brings the disk in line and keeps the note of the file that stayed.
    void update_ofAChangedImage()
    {
        const QString image = gamesDiskette(QStringLiteral("changing.img"));
        QVERIFY(!image.isEmpty());
        setDrive(QStringLiteral("A"), image);
        add(QStringLiteral("Changing"));
        const qint64 diskId = onlyDiskId();
        // Reads the catalog afresh on each call, so it can be asked before and after the update. A
        // name that is not found gives a default record, whose FileID of 0 the test uses as the
        // sign of a missing row.
        const auto rowOf = [this, diskId](const QString &fullName) {
            for (const FileRecord &file : m_fixture->session.catalog()->files(diskId, FileOrder::Natural)) {
                if (file.FilePath + file.FileName == fullName) {
                    return file;
                }
            }
            return FileRecord();
        };
        const FileRecord readme = rowOf(QStringLiteral("A:\\README.TXT"));
        QVERIFY(readme.FileID > 0);
        // The note hangs on the file's row. It survives only if the update keeps that row instead
        // of deleting it and logging the file anew.
        m_fixture->session.catalog()->setFileDescription(readme.FileID, QStringLiteral("keep this note"));

        writeMediumFile(local("GROWN.DAT"), QByteArray(5000, 'G'), QDateTime(QDate(2024, 2, 29), QTime(8, 1, 2)));
        // The -o lets mcopy replace LEVEL.DAT without asking, which would stall a run without a
        // terminal. The file keeps its name while its size goes from 3000 to 5000 bytes and its
        // time changes.
        QVERIFY(buildImage(image, {{"mdel", "::DOCS/NOTE.TXT"},
                                   {"mcopy", "-m", "-o", local("GROWN.DAT"), "::GAMES/LEVEL.DAT"},
                                   {"mcopy", "-m", local("README.TXT"), "::NEW.TXT"}}));

        m_fixture->standIns.messages.expect(MessageBox::Ok);
        updateAccepted();

        QList<Row> expected = mdirRows(image);
        QList<Row> logged = loggedRows(diskId);
        // Both lists are sorted by full name, as rows found again keep their old places and new
        // ones come last, while mdir follows the folders. What counts here is the set of files
        // with their sizes and times.
        std::sort(logged.begin(), logged.end(),
                  [](const Row &a, const Row &b) { return a.path + a.name < b.path + b.name; });
        std::sort(expected.begin(), expected.end(),
                  [](const Row &a, const Row &b) { return a.path + a.name < b.path + b.name; });
        QCOMPARE(logged, expected);
        QVERIFY(rowOf(QStringLiteral("A:\\DOCS\\NOTE.TXT")).FileID == 0);
        QCOMPARE(rowOf(QStringLiteral("A:\\GAMES\\LEVEL.DAT")).FileSize, 5000);
        // A higher ID than that of a row logged earlier shows that NEW.TXT got a row of its own.
        QVERIFY(rowOf(QStringLiteral("A:\\NEW.TXT")).FileID > readme.FileID);
        const FileRecord readmeAfter = rowOf(QStringLiteral("A:\\README.TXT"));
        QCOMPARE(readmeAfter.FileID, readme.FileID);
        QCOMPARE(readmeAfter.FileDesc, QStringLiteral("keep this note"));
        // The free space belongs to the disk's record and has to be brought up to date along with
        // the files.
        QCOMPARE(m_fixture->session.catalog()->disks(DiskOrder::DiskName).constFirst().SpaceAvailable,
                 mdirBytesFree(image) / 1024);
    }

    void volumeIdentity_onAddAndUpdate_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("inDrive");
        QTest::addColumn<int>("answer"); // to the question whether to update anyway; 0: none asked
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("label"); // recorded after the update
        QTest::addColumn<QString>("serial");
        // Media in the form medium() takes. The serial is given to mkfs.fat without a hyphen and
        // is reported with one: 5E6F7A8B is shown as 5E6F-7A8B.
        const QString games1 = QStringLiteral("fat GAMES1 5E6F7A8B");
        const QString games2 = QStringLiteral("fat GAMES2 1A2B3C4D");
        const QString other = QStringLiteral("The diskette in A: is 'GAMES2' (1A2B-3C4D), not 'GAMES1' (5E6F-7A8B). "
                                             "Update anyway?");
        // A table's values must have exactly the type of their column, hence an int here and the
        // casts of the message box answers below.
        const int none = 0;
        QTest::newRow("another diskette, No: nothing changes")
            << games1 << games2 << int(MessageBox::No) << other << "GAMES1"
            << "5E6F-7A8B";
        QTest::newRow("another diskette, Yes: updated, its identity recorded")
            << games1 << games2 << int(MessageBox::Yes) << other << "GAMES2"
            << "1A2B-3C4D";
        QTest::newRow("the same diskette") << games1 << games1 << none << ""
                                           << "GAMES1"
                                           << "5E6F-7A8B";
        QTest::newRow("relabelled, same serial: not asked, the new label recorded")
            << games1 << "fat GAMES9 5E6F7A8B" << none << ""
            << "GAMES9"
            << "5E6F-7A8B";
        // With serials on both sides it is the serial that decides, so equal labels do not prevent
        // the question.
        QTest::newRow("same label, another serial")
            << games1 << "fat GAMES1 1A2B3C4D" << int(MessageBox::Yes)
            << "The diskette in A: is 'GAMES1' (1A2B-3C4D), not 'GAMES1' (5E6F-7A8B). Update anyway?"
            << "GAMES1"
            << "1A2B-3C4D";
        QTest::newRow("without serials, the labels decide")
            << "iso GAMES_CD"
            << "iso OTHER_CD" << int(MessageBox::Yes)
            << "The diskette in A: is 'OTHER_CD', not 'GAMES_CD'. Update anyway?"
            << "OTHER_CD"
            << "";
        // A CD image gives no serial, so there is nothing to hold 1A2B-3C4D against and the labels
        // are compared instead. The question leaves out the brackets for the side without a
        // serial.
        QTest::newRow("a serial on one side only: the labels decide")
            << "iso GAMES1" << games2 << int(MessageBox::No)
            << "The diskette in A: is 'GAMES2' (1A2B-3C4D), not 'GAMES1'. Update anyway?"
            << "GAMES1"
            << "";
        // No question is asked, but the label is then recorded in the spelling of the medium in
        // the drive.
        QTest::newRow("labels alike in another letter case") << "iso GAMES1"
                                                             << "fat games1 1A2B3C4D" << none << ""
                                                             << "games1"
                                                             << "1A2B-3C4D";
        // With neither label nor serial on the medium the question takes another form, as there is
        // no second name to set against the recorded one.
        const QString untold = QStringLiteral("The diskette in A: has no label and no serial number; the disk's is "
                                              "'GAMES1' (5E6F-7A8B). Update anyway?");
        QTest::newRow("a folder tells nothing, No: nothing changes")
            << games1 << "folder" << int(MessageBox::No) << untold << "GAMES1"
            << "5E6F-7A8B";
        QTest::newRow("a folder tells nothing, Yes: updated, the identity kept")
            << games1 << "folder" << int(MessageBox::Yes) << untold << "GAMES1"
            << "5E6F-7A8B";
        QTest::newRow("nothing recorded: not asked") << "folder" << games2 << none << ""
                                                     << "GAMES2"
                                                     << "1A2B-3C4D";
    }

    // The label and serial are recorded on add and on a completed update; a diskette that is not
    // the disk's is asked about before anything is read, No the default, and No changes nothing.
    void volumeIdentity_onAddAndUpdate()
    {
        QFETCH(QString, added);
        QFETCH(QString, inDrive);
        QFETCH(int, answer);
        QFETCH(QString, question);
        const QString first = medium(added, QStringLiteral("added.img"));
        QVERIFY(!first.isEmpty());
        setDrive(QStringLiteral("A"), first);
        add(QStringLiteral("Games"));
        Catalog &catalog = *m_fixture->session.catalog();
        const DiskRecord disk = catalog.disks(DiskOrder::DiskName).value(0);
        // The expected identity comes from the medium itself, read through the same drives. This
        // has to happen while A: still names the first medium.
        const VolumeIdentity recorded = m_drives->medium(1)->volumeIdentity();
        QCOMPARE(disk.VolumeLabel, recorded.label);
        QCOMPARE(disk.VolumeSerial, recorded.serial);
        // A copy of the catalog's rows from after the add, to prove later that a refused update
        // touched nothing.
        const QStringList before = dumpRows(catalog);

        const QString second = medium(inDrive, QStringLiteral("in the drive"));
        QVERIFY(!second.isEmpty());
        setDrive(QStringLiteral("A"), second);
        ScriptedMessageBox &messages = m_fixture->standIns.messages;
        messages.expect(MessageBox::Ok); // the diskette is in
        // Queued after the request for the diskette, as the answers are used up in the order they
        // were given.
        if (answer != 0) {
            messages.expect(MessageBox::Answer(answer));
        }
        // False when the confirmation window never opened, which is what has to happen after the
        // answer No. With no question, or with Yes, the window opens and is accepted.
        const bool updated = whileModal<ConfirmLists>(
            [this] { UpdateCurrentDisk(m_fixture->session, m_main.get()); },
            [](ConfirmLists &window) { QTest::mouseClick(child<QPushButton>(&window, "btnAccept"), Qt::LeftButton); });

        QCOMPARE(updated, answer != MessageBox::No);
        QCOMPARE(messages.shown().size(), answer == 0 ? 1 : 2);
        if (answer != 0) {
            // The box shows a question mark with Yes and No, the second being the default, so a
            // hasty Return changes nothing.
            const int code = int(MessageBox::Question) | int(MessageBox::YesNo) | int(MessageBox::SecondDefault);
            QCOMPARE(messages.shown().last(), (ScriptedMessageBox::Shown{question, code, QStringLiteral("Confirm")}));
        }
        if (!updated) {
            QCOMPARE(dumpRows(catalog), before);
        } else {
            // Each medium holds README.TXT alone, so an update finds the one row again and adds
            // none.
            QCOMPARE(m_fixture->session.FileData.rowCount(), 1);
        }
        const DiskRecord after = catalog.disks(DiskOrder::DiskName).value(0);
        QTEST(after.VolumeLabel, "label");
        QTEST(after.VolumeSerial, "serial");
    }

    // A device the system has no links for (a diskette drive) is read as an image for what it
    // says of itself; here the "device" of the test's mount table is an image file.
    void mountedDeviceWithoutLinks_isReadAsAnImage()
    {
        const QString image = medium(QStringLiteral("fat GAMES1 5E6F7A8B"), QStringLiteral("device.img"));
        QVERIFY(!image.isEmpty());
        const QString root = local(QStringLiteral("mounted"));
        QVERIFY(QDir().mkpath(root));
        const QString mountInfo = local(QStringLiteral("mountinfo"));
        // One line in the form of Linux's mountinfo, which ties the mount point to its device. The
        // mount point is written in canonical form, so that a temporary folder reached through a
        // symbolic link still matches.
        writeFile(mountInfo, "40 25 2:0 / " + QFile::encodeName(QFileInfo(root).canonicalFilePath()) + " rw - vfat " +
                                 QFile::encodeName(image) + " rw\n");
        const auto readDevice = [](const QString &device) { return deviceIdentity(openDiskImage, device); };
        // The folder of links does not exist, so label and serial cannot come from there, and the
        // reader is asked to open the device itself.
        FolderMedium withReader(root, {mountInfo, local(QStringLiteral("no links")), readDevice});
        QCOMPARE(withReader.volumeIdentity(), (VolumeIdentity{QStringLiteral("GAMES1"), QStringLiteral("5E6F-7A8B")}));
        // The same mount without a reader. The empty result shows that the identity above came
        // from reading the image and not from the mount table.
        FolderMedium withoutReader(root, {mountInfo, local(QStringLiteral("no links")), {}});
        QCOMPARE(withoutReader.volumeIdentity(), VolumeIdentity());
        // What no reader takes tells nothing.
        QCOMPARE(deviceIdentity(openDiskImage, mountInfo), VolumeIdentity());
    }

    void damagedFolder_isSkippedAndKept_data()
    {
        QTest::addColumn<Patch>("patch");
        // Finds the entry of DOCS in the bytes it is given. The patches capture this function by
        // value because they run after the data function has returned.
        const auto docs = [](QByteArray &b) { return entryOffset(b, rootOffset, "DOCS       "); };
        // The first cluster is made its own successor, so following the chain would never come to
        // an end.
        QTest::newRow("chain loops") << Patch(
            [=](QByteArray &b) { setFat12(b, firstCluster(b, docs(b)), firstCluster(b, docs(b))); });
        QTest::newRow("starts at cluster 0") << Patch([=](QByteArray &b) { setFirstCluster(b, docs(b), 0); });
        // 0xFFF is 4095, past the some 2850 clusters of a 1.44 MB diskette, so no entry of the FAT
        // belongs to it.
        QTest::newRow("starts outside the FAT") << Patch([=](QByteArray &b) { setFirstCluster(b, docs(b), 0xFFF); });
    }

    // A folder damaged after the disk was added: each update skips it, names it once and keeps its
    // rows and notes; a new disk of the image records the root's and the other folder's files.
    void damagedFolder_isSkippedAndKept()
    {
        QFETCH(Patch, patch);
        const QString image = gamesDiskette(QStringLiteral("damaged.img"));
        setDrive(QStringLiteral("A"), image);
        add(QStringLiteral("damaged"));
        const qint64 diskId = onlyDiskId();
        const QList<FileRecord> before = m_fixture->session.catalog()->files(diskId, FileOrder::Natural);
        QCOMPARE(before.size(), 4);
        for (const FileRecord &file : before) {
            // Each note is derived from its file's name, so a note that ended up on another row
            // would be noticed as well as a lost one.
            m_fixture->session.catalog()->setFileDescription(file.FileID, file.FileName + QStringLiteral(" note"));
        }
        QByteArray bytes = readFile(image);
        patch(bytes);
        writeFile(image, bytes);

        // The whole box as it must appear in both rounds. DOCS is named a single time, with the
        // path from the catalog and the reason from the reader.
        const ScriptedMessageBox::Shown skipped{
            QStringLiteral("These entries of the diskette could not be read and were skipped:\n\n"
                           "A:\\DOCS\\: The folder DOCS in %1 is damaged.\n\n"
                           "Everything else was read again. What the catalog holds of the skipped entries is kept as "
                           "it was.")
                .arg(image),
            MessageBox::Exclamation, QStringLiteral("Voldex")};
        // The second round shows that the first did not quietly drop the rows of DOCS or mark them
        // as done. Each update brings two boxes, so 2 have been shown after the first and 4 after
        // the second.
        for (int round = 1; round <= 2; ++round) {
            m_fixture->standIns.messages.expect(MessageBox::Ok);
            m_fixture->standIns.messages.expect(MessageBox::Ok);
            updateAccepted();
            QCOMPARE(m_fixture->standIns.messages.shown().size(), 2 * round);
            QCOMPARE(m_fixture->standIns.messages.shown().constLast(), skipped);
            const QList<FileRecord> after = m_fixture->session.catalog()->files(diskId, FileOrder::Natural);
            QCOMPARE(after.size(), before.size());
            for (qsizetype i = 0; i < after.size(); ++i) {
                // The same IDs in the same order mean that the rows were kept, not deleted and
                // logged again.
                QCOMPARE(after.at(i).FileID, before.at(i).FileID);
                QCOMPARE(after.at(i).FileDesc, after.at(i).FileName + QStringLiteral(" note"));
            }
        }

        m_fixture->standIns.messages.expect(MessageBox::Ok);
        add(QStringLiteral("damaged again"));
        // An add has no older rows to keep, so its message ends in "Everything else was recorded."
        // The text is made from a copy, as replace() changes the string it is called on.
        QCOMPARE(m_fixture->standIns.messages.shown().constLast().text,
                 QString(skipped.text)
                     .replace(QStringLiteral("read again. What the catalog holds of the skipped "
                                             "entries is kept as it was."),
                              QStringLiteral("recorded.")));
        // The catalog holds two disks by now, so onlyDiskId() would give -1; the disk just added
        // is the current one. It has no NOTE.TXT, as nothing of DOCS was ever read for it.
        QCOMPARE(fullNames(m_fixture->session.DiskData.current().ID),
                 QStringList({"A:\\GAMES\\DOOM.ZIP", "A:\\GAMES\\LEVEL.DAT", "A:\\README.TXT"}));
    }

    // An archive whose size runs past its cluster chain is named as unreadable; its row stays.
    void unreadableArchive_isNamed()
    {
        const QString image = gamesDiskette(QStringLiteral("archive.img"));
        QByteArray bytes = readFile(image);
        const qsizetype games = clusterOffset(firstCluster(bytes, entryOffset(bytes, rootOffset, "GAMES      ")));
        // The size stands 28 bytes into a directory entry, low byte first. 100000 bytes would need
        // 196 sectors, far more than the small archive's chain has, so reading runs out of
        // clusters before the size is reached.
        qToLittleEndian<quint32>(100000, bytes.data() + entryOffset(bytes, games, "DOOM    ZIP") + 28);
        writeFile(image, bytes);
        setDrive(QStringLiteral("A"), image);

        m_fixture->standIns.messages.expect(MessageBox::Ok);
        add(QStringLiteral("archive"));
        QCOMPARE(m_fixture->standIns.messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{
                     {QStringLiteral("Could not read A:\\GAMES\\DOOM.ZIP: The file GAMES/DOOM.ZIP in %1 is damaged.")
                          .arg(image),
                      MessageBox::Exclamation, QStringLiteral("Error")}}));
        const FileRecord archive = m_fixture->session.catalog()->files(onlyDiskId(), FileOrder::Natural).constFirst();
        QCOMPARE(archive.FileName, QStringLiteral("DOOM.ZIP"));
        // The size is taken from the directory entry as it stands, though the contents cannot be
        // read that far. The file is recorded; just its list of entries is missing.
        QCOMPARE(archive.FileSize, 100000);
        QVERIFY(!archive.ZipInfo);
    }

    // The command opens the dialog modally, showing what each drive names and is.
    void chooseDrives_showsEachDrive()
    {
        const QString image = gamesDiskette(QStringLiteral("shown.img"));
        setDrive(QStringLiteral("A"), image);
        // An empty entry, in place of the missing path from init(), brings out the device that B:
        // stands for by default.
        setDrive(QStringLiteral("B"), QString());
        const QString fd1 = QStringLiteral("/dev/fd1");
        QVERIFY(whileModal<SetDrives>(
            [this] { ChooseDrives(m_fixture->session, m_main.get()); },
            [&](SetDrives &window) {
                QCOMPARE(window.windowTitle(), QStringLiteral("Drives"));
                QCOMPARE(child<QLabel>(&window, "lblDriveA")->text(), image);
                QCOMPARE(child<QLabel>(&window, "lblStateA")->text(), QStringLiteral("Image file"));
                QCOMPARE(child<QLabel>(&window, "lblDriveB")->text(), fd1);
                // Either text may be right, as it depends on whether the machine that runs the
                // test has such a device.
                QCOMPARE(child<QLabel>(&window, "lblStateB")->text(),
                         QFileInfo::exists(fd1) ? QStringLiteral("Device") : fd1 + QStringLiteral(" does not exist."));
                QVERIFY(child<QRadioButton>(&window, "optDriveA")->isChecked());
                QCOMPARE(child<QLineEdit>(&window, "txtPath")->text(), image);
            }));
    }

    // Each path is checked before it is written; what is written counts for the next add.
    void setDrives_writesCheckedPathsAtOnce_andAddReadsThem()
    {
        setDrive(QStringLiteral("A"), gamesDiskette(QStringLiteral("first.img")));
        const QString images = local(QStringLiteral("images"));
        const QString other = images + QStringLiteral("/other.img");
        QVERIFY(QDir().mkpath(images));
        // A 720 KB diskette, unlike the 1.44 MB one in A:. The capacity logged at the end then
        // tells which of the two images was read.
        QVERIFY(
            buildImage(other, {{"mformat", "-C", "-f", "720", "::"}, {"mcopy", local("README.TXT"), "::OTHER.TXT"}}));
        writeFile(images + QStringLiteral("/notes.txt"), "not a diskette");
        // Reads the settings file and not the window, so it shows what has really been written at
        // that moment.
        const auto entry = [this](const char *key) {
            return PrivateProfile::read(m_fixture->session.settingsPath(), QStringLiteral("Drives"),
                                        QLatin1String(key));
        };
        const QString before = entry("A");

        auto window = shown(std::make_unique<SetDrives>(m_fixture->session, openDiskImage,
                                                        FolderBrowser({{m_dir.path(), {}}}, m_dir.path())));
        QVERIFY(window);
        QCOMPARE(clippedTexts(*window), QStringList());
        auto *path = child<QLineEdit>(window.get(), "txtPath");
        // Types a path, presses Return and expects one error box. The stored entry has to stay as
        // it was, and the typed text has to end up selected, so that the next key replaces it.
        const auto refused = [&](const QString &typed, const QString &message) {
            m_fixture->standIns.messages.expect(MessageBox::Ok);
            path->setText(typed);
            QTest::keyClick(path, Qt::Key_Return);
            QCOMPARE(m_fixture->standIns.messages.shown().constLast(),
                     (ScriptedMessageBox::Shown{message, MessageBox::Exclamation, QStringLiteral("Error!")}));
            QCOMPARE(entry("A"), before);
            QCOMPARE(path->selectedText(), typed);
        };
        refused(images + QStringLiteral("/gone.img"), images + QStringLiteral("/gone.img does not exist."));
        refused(images + QStringLiteral("/notes.txt"),
                images + QStringLiteral("/notes.txt is not a medium Voldex can read"));

        // An image from the chooser's lists: the folder opened, the file double-clicked.
        auto *folders = child<QListWidget>(window.get(), "DrvDir");
        doubleClickItem(folders, itemNamed(folders, QStringLiteral("images")));
        auto *files = child<QListWidget>(window.get(), "DrvFiles");
        doubleClickItem(files, itemNamed(files, QStringLiteral("other.img")));
        // Written at the double click already, before the window is closed with its button.
        QCOMPARE(entry("A"), other);
        QCOMPARE(child<QLabel>(window.get(), "lblDriveA")->text(), other);
        QCOMPARE(child<QLabel>(window.get(), "lblStateA")->text(), QStringLiteral("Image file"));

        // Drive B:, chosen from the keyboard, gets the folder the lists show.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Alt+B is the mnemonic of the button for B:. It works only in the active window, hence
        // the wait before it.
        QTest::keyClick(window.get(), Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(child<QRadioButton>(window.get(), "optDriveB")->isChecked()); // a mnemonic clicks with a delay
        // The path box follows the chosen drive and now shows the entry init() wrote for B:.
        QCOMPARE(path->text(), local(QStringLiteral("no-such-drive")));
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdFolder"), Qt::LeftButton);
        QCOMPARE(entry("B"), images);
        QCOMPARE(child<QLabel>(window.get(), "lblStateB")->text(), QStringLiteral("Folder"));
        // Choosing a folder for B: must not touch the path of A: set a moment ago.
        QCOMPARE(entry("A"), other);

        QTest::mouseClick(child<QPushButton>(window.get(), "btnDone"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        // Run in the same session without reading the settings again, so the drives must look up
        // the new path by themselves.
        add(QStringLiteral("other"));
        QStringList names;
        for (const Row &row : loggedRows(onlyDiskId())) {
            names.append(row.path + row.name);
        }
        QCOMPARE(names, QStringList{"A:\\OTHER.TXT"});
        QCOMPARE(m_fixture->session.catalog()->disks(DiskOrder::DiskName).constFirst().Capacity,
                 QStringLiteral("720 KB"));
    }
};

// Makes the QApplication that widgets need and runs the private slots as tests. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestImageDrive)
#include "tst_imagedrive.moc"
