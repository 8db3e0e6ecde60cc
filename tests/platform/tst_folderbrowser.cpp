/*
 * Runs `FolderBrowser` over a small real folder tree and checks its paths, file lists, folder
 * lines and drive changes. `initTestCase()` builds the tree once and the other slots only read it,
 * so their order does not matter. The drives are ordinary folders passed in as if mounted, one
 * inside another, which makes the drive numbers predictable without real disks. Only the last slot
 * asks for the machine's own mounts.
 */
#include "platform/folderbrowser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates an empty file. A failed `QVERIFY` leaves only this helper, so the caller's loop goes on,
// but the test is still marked as failed.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Packs each line into one string so that whole lists can be compared: an open folder UTILS at
// depth 1 becomes `1+UTILS`, a closed one `1-UTILS`.
QStringList names(const QList<FolderBrowser::FolderLine> &lines)
{
    QStringList result;
    for (const FolderBrowser::FolderLine &line : lines) {
        result.append(QString::number(line.depth) + (line.open ? u'+' : u'-') + line.name);
    }
    return result;
}

} // namespace

class TestFolderBrowser final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_floppy = m_dir.filePath(QStringLiteral("floppy"));
    QString m_usb = m_dir.filePath(QStringLiteral("floppy/usb"));

    QList<MountedVolume> drives() const
    {
        // The tests use positions in this list as drive numbers: 0 is the root, 1 the floppy
        // folder, 2 the usb folder. The third lies inside the second, and both lie inside the
        // first.
        return {{QStringLiteral("/"), {}}, {m_floppy, QStringLiteral("GAMES")}, {m_usb, {}}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_floppy + QStringLiteral("/UTILS/DEEP")));
        // Small letters beside the capitals of UTILS make the sort order of the folder lines
        // visible.
        QVERIFY(QDir().mkpath(m_floppy + QStringLiteral("/apps")));
        QVERIFY(QDir().mkpath(m_floppy + QStringLiteral("/.hidden")));
        QVERIFY(QDir().mkpath(m_usb));
        for (const char *name : {"ding.WAV", "Bell.wav", "notes.txt", ".secret.wav"}) {
            touch(m_floppy + QLatin1Char('/') + QLatin1String(name));
        }
        // A folder whose name matches the sound filter, so only a check of its type can keep it
        // out of `files()`.
        QVERIFY(QDir().mkpath(m_floppy + QStringLiteral("/folder.wav")));
    }

    void pathOf_joinsWithOneSlash_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // Simply adding a slash and the name would give `//bell.wav` here.
        QTest::newRow("the root of /") << "/"
                                       << "/bell.wav";
        QTest::newRow("a mount point") << "/media/floppy"
                                       << "/media/floppy/bell.wav";
        QTest::newRow("a mount point given with /") << "/media/floppy/"
                                                    << "/media/floppy/bell.wav";
        QTest::newRow("a folder") << "/media/floppy/SOUNDS"
                                  << "/media/floppy/SOUNDS/bell.wav";
    }

    void pathOf_joinsWithOneSlash()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // One drive at `/` is enough, as it holds every absolute folder in the rows. The test does
        // not create those folders.
        const FolderBrowser browser({{QStringLiteral("/"), {}}}, folder);
        QCOMPARE(browser.pathOf(QStringLiteral("bell.wav")), expected);
    }

    void files_matchTheFilterInAnyCaseAndSkipHiddenAndFolders()
    {
        // The capital pattern must find both `Bell.wav` and `ding.WAV`, but neither `.secret.wav`
        // nor the folder `folder.wav`.
        const FolderBrowser wav(drives(), m_floppy, {QStringLiteral("*.WAV")});
        QCOMPARE(wav.files(), QStringList({"Bell.wav", "ding.WAV"}));
        // Without a filter `notes.txt` joins the list, while hidden files and folders still stay
        // out.
        const FolderBrowser all(drives(), m_floppy);
        QCOMPARE(all.files(), QStringList({"Bell.wav", "ding.WAV", "notes.txt"}));
    }

    void folderLines_runFromTheDrivesRootDownAndThenInside()
    {
        FolderBrowser browser(drives(), m_floppy + QStringLiteral("/UTILS"));
        QCOMPARE(browser.drive(), 1);
        // Only the way down to the current folder and its direct subfolders are listed, so `apps`,
        // a sibling of UTILS, is missing. The drive's root shows its full path as its name.
        QCOMPARE(names(browser.folderLines()), QStringList({"0+" + m_floppy, "1+UTILS", "2-DEEP"}));
        QCOMPARE(browser.folderLine(), 1);
        QCOMPARE(browser.folderLines().at(2).path, m_floppy + QStringLiteral("/UTILS/DEEP"));

        // At the root the subfolders follow at depth 1, sorted without regard to case: `usb` comes
        // before `UTILS` because s precedes t. `.hidden` is left out.
        browser.setFolder(m_floppy);
        QCOMPARE(names(browser.folderLines()),
                 QStringList({"0+" + m_floppy, "1-apps", "1-folder.wav", "1-usb", "1-UTILS"}));
        QCOMPARE(browser.folderLine(), 0);
    }

    void drive_isTheDeepestMountHoldingTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("drive");
        // All three mounts hold this folder, and the deepest one wins.
        QTest::newRow("the inner mount") << m_usb << 2;
        QTest::newRow("the outer mount") << m_floppy + QStringLiteral("/UTILS") << 1;
        // `floppy2` begins with the text of `floppy` but is not inside it. The match must end at a
        // folder boundary, so the drive is 0.
        QTest::newRow("a name that only starts like a mount") << m_floppy + QStringLiteral("2") << 0;
        QTest::newRow("elsewhere") << QStringLiteral("/usr") << 0;
    }

    void drive_isTheDeepestMountHoldingTheFolder()
    {
        QFETCH(QString, folder);
        QFETCH(int, drive);
        QCOMPARE(FolderBrowser(drives(), folder).drive(), drive);
    }

    void setDrive_returnsToTheDrivesLastFolder()
    {
        const QString utils = m_floppy + QStringLiteral("/UTILS");
        FolderBrowser browser(drives(), utils);
        // Drive 2 has not been visited yet, so it opens at its root. Going back to drive 1 must
        // then give UTILS, not the floppy root.
        QVERIFY(browser.setDrive(2));
        QCOMPARE(browser.folder(), m_usb);
        QVERIFY(browser.setDrive(1));
        QCOMPARE(browser.folder(), utils);
    }

    void setDrive_unreadableDriveMovesNothing()
    {
        QList<MountedVolume> list = drives();
        // Becomes drive 3, a folder that is never created. Number 99 lies outside the list, and
        // both must be refused with folder and drive unchanged.
        list.append({m_dir.filePath(QStringLiteral("gone")), {}});
        FolderBrowser browser(list, m_floppy);
        QVERIFY(!browser.setDrive(3));
        QVERIFY(!browser.setDrive(99));
        QCOMPARE(browser.folder(), m_floppy);
        QCOMPARE(browser.drive(), 1);
    }

    void mountedVolumes_holdTheRootFolder()
    {
        const QList<MountedVolume> volumes = mountedVolumes();
        QVERIFY(std::any_of(volumes.cbegin(), volumes.cend(),
                            [](const MountedVolume &v) { return v.rootPath == QLatin1String("/"); }));
        for (const MountedVolume &volume : volumes) {
            // The mounts depend on the machine, so only general rules are checked. `isFile()` is
            // also false for a path that does not exist, so this rejects just mounts placed on a
            // single file.
            QVERIFY2(!QFileInfo(volume.rootPath).isFile(), qPrintable(volume.rootPath));
        }
    }
};

QTEST_GUILESS_MAIN(TestFolderBrowser)
#include "tst_folderbrowser.moc"
