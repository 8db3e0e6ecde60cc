/*
 * Runs the disk update command against folders standing in for diskettes and checks what it leaves
 * in the catalog, the views, the message boxes and the sounds. A test fills the floppy folder with
 * put, logs it through logDisk, changes the folder, and then calls update or, in one case,
 * prepareUpdate directly; row, rowTexts, fullNames and diskRow read the catalog back for
 * comparison. Answers to message boxes must be queued before the call that raises them, since the
 * boxes are scripted. The tests share one temporary directory and one set of members, which init
 * builds anew and cleanup takes down around each test.
 */
#include "catalog/archiveentries.h"
#include "catalog/files.h"
#include "logging/adddiskflow.h"
#include "logging/diskupdate.h"
#include "logging/windows/adddisk.h"
#include "logging/windows/confirmlists.h"
#include "logging/windows/progresswindow.h"
#include "logging/windows/sessionlogging.h"
#include "logging/windows/updatereport.h"
#include "media/foldermedium.h"
#include "platform/eventsounds.h"
#include "platform/privateprofile.h"
#include "support/catalogfixtures.h"
#include "support/failingfolder.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"
#include "support/zipfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// put stamps files with logged unless told otherwise, so a file rewritten with bytes of the same
// length still looks untouched by size and time. A test passes changed where the update must see a
// different time as well.
const QDateTime logged(QDate(1998, 3, 7), QTime(14, 7, 8));
const QDateTime changed(QDate(2001, 1, 2), QTime(3, 4, 6));

// Has the signature update expects of its act, so it can be passed directly where a test has
// nothing to look at in the window. The click is handled before the call returns, which lets a
// test check the window's result right after it.
void accept(ConfirmLists &window)
{
    QTest::mouseClick(child<QPushButton>(&window, "btnAccept"), Qt::LeftButton);
}

// The list's lines as shown, an added or removed name with its mark ("+ NEW.TXT").
QStringList markedItems(const ConfirmLists &window, const char *list)
{
    QStringList texts;
    const auto *widget = child<QListWidget>(&window, list);
    for (int row = 0; row < widget->count(); ++row) {
        texts.append(widget->item(row)->text());
    }
    return texts;
}

// The list's names, without the marks.
QStringList items(const ConfirmLists &window, const char *list)
{
    // Strips one leading mark and no more: "- GONE.ZIP" becomes "GONE.ZIP", while an unmarked
    // "MOVED.TXT" passes through as it is. Tests that care about order and presence use this,
    // those that check the added and removed marks use markedItems.
    static const QRegularExpression mark(QStringLiteral("^[+-] "));
    return markedItems(window, list).replaceInStrings(mark, QString());
}

} // namespace

// The members below are the state shared between the helpers and the tests. Qt Test runs every
// test function and data row on the same object, so anything a test changes here must be set again
// in init.
class TestUpdateDisk final : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object; cleanup empties it but keeps the directory itself, so the
    // next init can make its floppy folder inside it.
    QTemporaryDir m_dir;
    // The folder that put and remove work on. Pointing it elsewhere does not change what a drive
    // holds: the drive must be given the new path with insert, as otherRows_replaceEveryRow does.
    QString m_floppy;
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<QWidget> m_main;
    // Noted by update at the moment the confirmation window is up, because the cursor may have
    // changed again by the time the command returns.
    bool m_hourglassOverWindow = false;

    Session &session() { return m_fixture->session; }
    ScriptedMessageBox &messages() { return m_fixture->standIns.messages; }
    ScriptedDrives &drives() { return m_fixture->standIns.drives; }

    // Overwrites a file that is already there, so the same call serves to create a file and to
    // change it. Without further arguments it writes the four bytes "data" at the time logged.
    void put(const QString &path, const QByteArray &bytes = "data", const QDateTime &modified = logged)
    {
        writeMediumFile(m_floppy + QLatin1Char('/') + path, bytes, modified);
    }
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but its
    // remaining lines still run.
    void remove(const QString &path) { QVERIFY(QFile::remove(m_floppy + QLatin1Char('/') + path)); }

    // Logs the floppy as a new disk, as the add command does, and makes it the current disk.
    qint64 logDisk(const QString &name, bool getZip = true, bool allLevels = false)
    {
        // The context is built on this window, so the window is declared first and outlives it.
        // The walk may also raise a box for skipped entries, whose answer the caller must have
        // queued, as the last part of unreadableEntries_keepTheirRows_updateAfterUpdate does.
        ProgressWindow progress(session(), QString(), nullptr);
        LoggingContext context = loggingContext(session(), progress);
        const std::optional<AddedDisk> added = addDiskToCatalog(context, name, getZip, allLevels);
        // QVERIFY contains a plain return and so cannot be used in a function that returns a
        // value; without an ID the tests have nothing to go on with, so the run ends here.
        if (!added) {
            qFatal("the disk could not be logged");
        }
        // UpdateCurrentDisk is given no disk, it works on the session's current one, so the new
        // disk must be made current before a test can call update.
        showDisk(session(), added->ID, FileOrder::Natural);
        // Drops the sounds of the logging, so that sounds() in a test starts with the first one of
        // the update.
        m_fixture->standIns.sound.played.clear();
        return added->ID;
    }

    // The events whose sounds played, in order.
    QStringList sounds() const
    {
        // init gives each event the sound file named after its own key, so "EndUpdate.wav" in the
        // played list turns back into the event key "EndUpdate".
        QStringList events = m_fixture->standIns.sound.played;
        return events.replaceInStrings(QStringLiteral(".wav"), QString());
    }

    // Runs the update command; act works on the confirmation window while it is shown modally, and
    // a window act leaves open is then cancelled. Queue the answers to the message boxes first.
    // Returns whether the window was shown.
    bool update(const std::function<void(ConfirmLists &)> &act = {})
    {
        // The window opens only after the diskette has been read.
        return whileModal<ConfirmLists>([this] { UpdateCurrentDisk(session(), m_main.get()); },
                                        [this, &act](ConfirmLists &window) {
                                            // An override cursor set during the reading would
                                            // cover the window's buttons too; it is sampled here,
                                            // while the window is modal, for
                                            // update_asksShowsBothListsAndEndsOnTheDisk to check.
                                            m_hourglassOverWindow = QApplication::overrideCursor() != nullptr;
                                            // The default argument is an empty function, and
                                            // calling one would throw std::bad_function_call.
                                            if (act) {
                                                act(window);
                                            }
                                        });
    }

    // Finds a row by folder and name joined, such as "A:\OLD\" and "MOVED.TXT", so equal names in
    // two folders stay apart. It reads the catalog afresh at each call. Tests that take value() of
    // a missing row get an exception, those that expect the row to be gone test the optional
    // itself.
    std::optional<FileRecord> row(qint64 disk, const QString &fullName)
    {
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            if (file.FilePath + file.FileName == fullName) {
                return file;
            }
        }
        return std::nullopt;
    }
    // Every field of the disk's rows, one line a row.
    QStringList rowTexts(qint64 disk)
    {
        // The FileID comes first, so comparing two dumps shows a row that was deleted and written
        // again even when its other fields are equal. The bar before the path matters too:
        // unreadableEntries_keepTheirRows_updateAfterUpdate filters on "|A:\OLD\" to pick the rows
        // of one folder.
        QStringList lines;
        for (const FileRecord &f : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            lines.append(QStringLiteral("%1|%2%3|%4|%5|%6|%7|%8")
                             .arg(f.FileID)
                             .arg(f.FilePath, f.FileName)
                             .arg(f.FileSize)
                             .arg(f.TimeStamp.toString(Qt::ISODate))
                             .arg(f.FoundOnUpdate)
                             .arg(f.ZipInfo)
                             .arg(f.FileDesc));
        }
        return lines;
    }
    // Natural order lists rows that an update kept in their old places and the rows it added after
    // them, so the expected lists in the tests also show which rows are new.
    QStringList fullNames(qint64 disk)
    {
        QStringList names;
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            names.append(file.FilePath + file.FileName);
        }
        return names;
    }
    DiskRecord diskRow(qint64 disk)
    {
        for (const DiskRecord &record : m_fixture->catalog().disks(DiskOrder::DiskName)) {
            if (record.ID == disk) {
                return record;
            }
        }
        // There is no record to return for an unknown ID, so the process ends rather than hand the
        // test an invented one.
        qFatal("no disk %lld", disk);
    }

    // The first two opens of the medium are the look at what it says of itself and the
    // confirmation window's look at its files; later opens, those of the update's walk, get what
    // make gives.
    void duringTheUpdateWalk(const std::function<std::unique_ptr<Medium>()> &make)
    {
        // The count is held in the lambda and starts at zero when this helper is called. It must
        // therefore be called after logDisk, or the logging would use up the two ordinary opens.
        // Opens one and two give the plain folder, and the third is the first to reach make. The
        // path is copied, so a later change of m_floppy has no effect here.
        drives().drive(1).openMedium = [floppy = m_floppy, make, opens = 0]() mutable -> std::unique_ptr<Medium> {
            return ++opens <= 2 ? std::make_unique<FolderMedium>(floppy) : make();
        };
    }

    // A disk "Games" logged with its notes and its archive's entries, and then changed on the
    // diskette: GROW.TXT grew, GONE.ZIP went, OLD\MOVED.TXT moved to NEW\, ADDED.TXT and a second
    // KEEP.TXT in NEW\ came; the free space is now 999 KB.
    qint64 logAndChange()
    {
        // Before the change the disk has five rows: OLD\MOVED.TXT, OLD\STAY.TXT, GONE.ZIP,
        // GROW.TXT and KEEP.TXT. After it the diskette holds six files, and the expected lists and
        // counts in many tests follow from these two sets.
        put(QStringLiteral("KEEP.TXT"), "same");
        put(QStringLiteral("GROW.TXT"), "small");
        put(QStringLiteral("GONE.ZIP"), craftZip({{"A.TXT", "a", 0}, {"B.TXT", "b", 0}}));
        put(QStringLiteral("OLD/MOVED.TXT"));
        put(QStringLiteral("OLD/STAY.TXT"));
        const qint64 disk = logDisk(QStringLiteral("Games"));
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            // The note is built from the bare name, so after an update it tells whether a row was
            // carried over ("GROW.TXT note") or written new (empty).
            m_fixture->catalog().setFileDescription(file.FileID, file.FileName + QStringLiteral(" note"));
        }

        // Grows from 5 to 17 bytes and gets another time, so both fields of the row have to
        // change.
        put(QStringLiteral("GROW.TXT"), "grown a good deal", changed);
        remove(QStringLiteral("GONE.ZIP"));
        remove(QStringLiteral("OLD/MOVED.TXT"));
        // Same bytes and same time as the file removed from OLD: the name and contents give no
        // hint of a change, the folder alone tells the two apart.
        put(QStringLiteral("NEW/MOVED.TXT"));
        put(QStringLiteral("NEW/KEEP.TXT"));
        put(QStringLiteral("ADDED.TXT"));
        // Set after logDisk, which recorded the 1213 KB given in init. A SpaceAvailable of 999 in
        // the catalog thus proves that the update read it anew.
        drives().drive(1).freeKB = 999;
        return disk;
    }

private Q_SLOTS:
    void init()
    {
        m_floppy = m_dir.filePath(testCaseName());
        QDir().mkpath(m_floppy);
        m_fixture = std::make_unique<SessionFixture>();
        // The sound settings have to be in the file before readSettings loads it. Each event gets
        // a file name derived from its key, which is what sounds() relies on to turn names back
        // into events.
        const QString settings = session().settingsPath();
        PrivateProfile::write(settings, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
        for (int event = 0; event < soundEventCount; ++event) {
            const QString key = soundEventKey(SoundEvent(event));
            PrivateProfile::write(settings, QStringLiteral("Sounds"), key, key + QStringLiteral(".wav"));
        }
        session().readSettings();
        session().openViews();
        // Puts the folder in A: with 1213 KB free. The last argument selects the format: a disk
        // logged with 4 here reads 3½ and 1.44 MB in the catalog, one logged with 3 reads 720 KB.
        drives().insert(1, m_floppy, 1213, 4);
        m_main = std::make_unique<QWidget>();
        m_hourglassOverWindow = false;
    }

    void cleanup()
    {
        // Catches a box that a test queued an answer for but the command did not show.
        QVERIFY(messages().allAnswered());
        // The override cursor belongs to the application and would carry over into the next test,
        // so the command must have restored it on whatever path it ended.
        QVERIFY(!QApplication::overrideCursor());
        m_main.reset(); // an add-disk dialog, a child of the main window, goes before the session
        m_fixture.reset();
        // Some tests leave file names that are not UTF-8 or links that point at each other, so the
        // contents are removed by the native helper here.
        removeNativeContents(m_dir.path());
    }

    void update_bringsTheDisksRowsInLineWithTheDiskette()
    {
        const qint64 disk = logAndChange();
        const FileRecord keep = row(disk, QStringLiteral("A:\\KEEP.TXT")).value();
        const FileRecord grow = row(disk, QStringLiteral("A:\\GROW.TXT")).value();
        const FileRecord gone = row(disk, QStringLiteral("A:\\GONE.ZIP")).value();
        const FileRecord moved = row(disk, QStringLiteral("A:\\OLD\\MOVED.TXT")).value();
        // The archive must have been read at logging, otherwise the two entries looked for after
        // the update would never have existed.
        QVERIFY(gone.ZipInfo);
        // Another disk, with a row an interrupted run left marked not found: none of it is swept.
        const qint64 other = m_fixture->addDisk(QStringLiteral("Other"));
        m_fixture->catalog().addFile({0, other, QStringLiteral("KEEP.TXT"), QStringLiteral("A:\\"), 4, logged, false,
                                      false, QStringLiteral("other note")});
        m_fixture->addFile(other, QStringLiteral("MORE.TXT"));
        // Taken before the update and compared whole afterwards, with the marks, so even a flag
        // flipped on a row of the other disk shows.
        const QStringList otherRows = rowTexts(other);

        messages().expect(MessageBox::Ok);
        QVERIFY(update(accept));

        const FileRecord keepAfter = row(disk, QStringLiteral("A:\\KEEP.TXT")).value();
        // The same FileID is what keeps the note joined to its file; a row replaced by an equal
        // one would fail here.
        QCOMPARE(keepAfter.FileID, keep.FileID);
        QCOMPARE(keepAfter.FileDesc, QStringLiteral("KEEP.TXT note"));
        const FileRecord growAfter = row(disk, QStringLiteral("A:\\GROW.TXT")).value();
        QCOMPARE(growAfter.FileID, grow.FileID);
        QCOMPARE(growAfter.FileDesc, QStringLiteral("GROW.TXT note"));
        QCOMPARE(growAfter.FileSize, 17);
        QCOMPARE(growAfter.TimeStamp, changed);
        // The deleted archive's row and note go; its entries stay behind, joined to no file.
        QVERIFY(!row(disk, QStringLiteral("A:\\GONE.ZIP")));
        // The row is gone, so the entries are looked up by the FileID remembered from before the
        // update; the two are A.TXT and B.TXT.
        QCOMPARE(zipEntriesOf(m_fixture->catalog(), gone.FileID).size(), 2);
        // The moved file is a new row without the old one's note.
        const FileRecord movedAfter = row(disk, QStringLiteral("A:\\NEW\\MOVED.TXT")).value();
        // Rows are matched by full path. OLD\MOVED.TXT and NEW\MOVED.TXT are therefore one file
        // removed and one added, though name, size and time agree.
        QVERIFY(movedAfter.FileID != moved.FileID);
        QCOMPARE(movedAfter.FileDesc, QString());
        QCOMPARE(fullNames(disk), QStringList({"A:\\OLD\\STAY.TXT", "A:\\GROW.TXT", "A:\\KEEP.TXT", "A:\\NEW\\KEEP.TXT",
                                               "A:\\NEW\\MOVED.TXT", "A:\\ADDED.TXT"}));
        // The mark has to be set on kept and on new rows alike; a row still unmarked here would be
        // one the update passed over without removing it.
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            QVERIFY2(file.FoundOnUpdate, qPrintable(file.FileName));
        }
        QCOMPARE(rowTexts(other), otherRows);

        const DiskRecord after = diskRow(disk);
        QCOMPARE(after.SpaceAvailable, 999);
        QCOMPARE(after.DiskName, QStringLiteral("Games"));
        QCOMPARE(after.Format, QStringLiteral("3½"));
        QCOMPARE(after.Capacity, QStringLiteral("1.44 MB"));
    }

    void update_asksShowsBothListsAndEndsOnTheDisk()
    {
        const qint64 disk = logAndChange();
        m_fixture->addDisk(QStringLiteral("AAA first by name"));
        // Column 4 is the order by file size, as the check of FileData.order() after the update
        // shows. It is set to see that the update brings back the order in force and not the
        // natural one that logDisk used.
        session().FileSortColumn = 4;
        session().DiskData.refresh();
        // The disk just added sorts ahead of "Games", so after the refresh "Games" is in row 1.
        // The next line makes sure of it, because the command updates whichever disk is current.
        session().DiskData.setCurrentRow(1);
        QCOMPARE(session().DiskData.current().ID, disk);

        // Values are copied out of the window and compared after the command has ended. A QCOMPARE
        // that fails inside the lambda returns from the lambda alone, before accept, and the
        // window is then cancelled.
        QStringList current;
        QStringList updated;
        QString counts;
        QString removedSaid;
        messages().expect(MessageBox::Ok);
        QVERIFY(update([&](ConfirmLists &window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Update Confirmation"));
            current = markedItems(window, "CurrentList");
            updated = markedItems(window, "UpdatedList");
            counts = child<QLabel>(&window, "Counts")->text();
            // Item 2 is GONE.ZIP, the third line. Its accessible text spells out in a word what
            // the sighted reader gets from the minus sign.
            removedSaid = child<QListWidget>(&window, "CurrentList")->item(2)->data(Qt::AccessibleTextRole).toString();
            accept(window);
            QCOMPARE(window.result(), int(QDialog::Accepted));
        }));
        QVERIFY(!m_hourglassOverWindow);
        // The catalog's names in the order they were logged; the diskette's in walk order (folders
        // from the last to the first, then the root), a name in two folders twice. What only one
        // side holds is marked, the second KEEP.TXT as added.
        QCOMPARE(current, QStringList({"MOVED.TXT", "STAY.TXT", "- GONE.ZIP", "GROW.TXT", "KEEP.TXT"}));
        QCOMPARE(updated, QStringList({"STAY.TXT", "KEEP.TXT", "MOVED.TXT", "+ ADDED.TXT", "GROW.TXT", "+ KEEP.TXT"}));
        // The window pairs bare names. MOVED.TXT, STAY.TXT and the first KEEP.TXT find a partner
        // and count as unchanged, GROW.TXT as changed, GONE.ZIP as removed, and ADDED.TXT and the
        // second KEEP.TXT as added.
        QCOMPARE(counts, QStringLiteral("2 added, 1 removed, 1 changed, 3 unchanged"));
        QCOMPARE(removedSaid, QStringLiteral("GONE.ZIP, removed"));
        QCOMPARE(messages().shown(),
                 (QList<ScriptedMessageBox::Shown>{{QStringLiteral("Please insert the disk you've named\n\"Games\".\n\n"
                                                                   "Click OK to begin the update."),
                                                    65, QStringLiteral("Confirm")}}));
        // The order shows the stages: the question, the confirmation window, the walk that writes
        // the rows, and the end. Tests that stop the command early expect a shorter run of the
        // same list.
        QCOMPARE(sounds(), QStringList({"UpdateDisk", "ConfirmUpdate", "ReadingDisk", "EndUpdate"}));

        // The views show the updated disk, its new free space and its rows in the order chosen.
        QCOMPARE(session().DiskData.current().ID, disk);
        QCOMPARE(session().DiskData.current().SpaceAvailable, 999);
        QCOMPARE(session().FileData.diskId(), disk);
        QCOMPARE(session().FileData.order(), FileOrder::FileSize);
        QCOMPARE(session().FileData.rowCount(), 6);

        // The report stays open beside the main window; it prints and saves what it shows.
        auto *report = m_main->findChild<UpdateReportWindow *>();
        QVERIFY(report);
        QVERIFY(report->isVisible());
        const QStringList lines = child<QPlainTextEdit>(report, "ReportText")->toPlainText().split(QLatin1Char('\n'));
        // The report pairs full paths, so its counts differ from the window's: NEW\KEEP.TXT,
        // NEW\MOVED.TXT and ADDED.TXT are added, GONE.ZIP and OLD\MOVED.TXT removed, GROW.TXT
        // changed, and KEEP.TXT and OLD\STAY.TXT unchanged.
        QCOMPARE(lines.mid(0, 3),
                 QStringList({"Update of \"Games\"", "Files: 3 added, 2 removed, 1 changed, 2 unchanged",
                              "Archive entries: 0 added, 2 removed, 0 changed, 0 unchanged"}));
        // The entry was stored in the archive as A.TXT; entry names are held in lower case in the
        // catalog.
        QVERIFY(lines.contains(QStringLiteral("  A:\\GONE.ZIP: a.txt")));

        RecordingPrintTarget &printer = m_fixture->standIns.printer;
        QTest::mouseClick(child<QPushButton>(report, "btnPrint"), Qt::LeftButton);
        QCOMPARE(printer.asked, 1);
        QVERIFY(
            printer.steps.contains(QStringLiteral("text 500,800 Files: 3 added, 2 removed, 1 changed, 2 unchanged")));
        QCOMPARE(printer.steps.constLast(), QStringLiteral("end"));

        const QString saved = m_dir.filePath(QStringLiteral("report.txt"));
        // The script has to be in place before the click on Save, because the file chooser runs
        // modally inside that click and control would not come back to the test until it closes.
        ModalScript script;
        script.then("ReportFile", [&](QWidget &window) {
            auto &chooser = static_cast<QFileDialog &>(window);
            chooser.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(saved);
            // QFileDialog declares its accept as protected, while the same virtual function is
            // public in QDialog. Through the base reference the call is allowed and still reaches
            // the chooser's own version.
            static_cast<QDialog &>(chooser).accept();
        });
        QTest::mouseClick(child<QPushButton>(report, "btnSave"), Qt::LeftButton);
        QVERIFY(script.done());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Saved text and shown text are the same but for one line end added after the last line.
        QCOMPARE(QString::fromUtf8(file.readAll()), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QVERIFY(messages().allAnswered());
    }

    // A disk keeps the depth it was added with: its update walks as deep, whatever the setting
    // says now. Three levels down a file is added, one removed and one changed; a disk of the
    // first level sees none of it.
    void depth_isTheAddsWhateverTheSettingSays_data()
    {
        // In both rows the setting is turned to the opposite of what the disk was added with, so
        // an update that followed the setting would walk to the wrong depth.
        QTest::addColumn<bool>("allLevels");
        QTest::newRow("all levels, the setting off now") << true;
        QTest::newRow("first level, the setting on now") << false;
    }

    void depth_isTheAddsWhateverTheSettingSays()
    {
        QFETCH(bool, allLevels);
        put(QStringLiteral("TOP.TXT"));
        put(QStringLiteral("A/B/C/KEEP.TXT"));
        put(QStringLiteral("A/B/C/OLD.TXT"));
        // MID.TXT lies two folders down and the others three, and A itself has no files. A disk of
        // the first level therefore holds nothing but TOP.TXT.
        put(QStringLiteral("A/B/MID.TXT"));
        const qint64 disk = logDisk(QStringLiteral("Deep"), false, allLevels);
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            m_fixture->catalog().setFileDescription(file.FileID, file.FileName + QStringLiteral(" note"));
        }
        QVERIFY(m_fixture->writeSetting(QStringLiteral("Options"), QStringLiteral("AllLevels"),
                                        allLevels ? QStringLiteral("0") : QStringLiteral("1")));
        session().readSettings();
        QCOMPARE(session().settings.AllLevels, !allLevels);
        remove(QStringLiteral("A/B/C/OLD.TXT"));
        put(QStringLiteral("A/B/C/NEW.TXT"));
        put(QStringLiteral("A/B/C/KEEP.TXT"), "grown", changed);
        // Taken after the diskette changed but before the update. The first-level case must come
        // out with exactly these rows, as the changes lie below what it walks.
        const QStringList before = rowTexts(disk);

        QStringList updated;
        messages().expect(MessageBox::Ok);
        QVERIFY(update([&updated](ConfirmLists &window) {
            updated = items(window, "UpdatedList");
            accept(window);
        }));

        QCOMPARE(diskRow(disk).AllLevels, allLevels);
        if (!allLevels) {
            QCOMPARE(updated, QStringList{"TOP.TXT"});
            QCOMPARE(rowTexts(disk), before);
            return;
        }
        // The deepest folder is listed first and the root last: A\B\C gives KEEP.TXT and NEW.TXT,
        // A\B gives MID.TXT, and the root gives TOP.TXT.
        QCOMPARE(updated, QStringList({"KEEP.TXT", "NEW.TXT", "MID.TXT", "TOP.TXT"}));
        // The three rows that stayed keep their places, and NEW.TXT comes last as the one row
        // added, though the walk met it second.
        QCOMPARE(fullNames(disk),
                 QStringList({"A:\\A\\B\\C\\KEEP.TXT", "A:\\A\\B\\MID.TXT", "A:\\TOP.TXT", "A:\\A\\B\\C\\NEW.TXT"}));
        const FileRecord keep = row(disk, QStringLiteral("A:\\A\\B\\C\\KEEP.TXT")).value();
        QCOMPARE(keep.FileDesc, QStringLiteral("KEEP.TXT note"));
        QCOMPARE(keep.FileSize, 5);
        QCOMPARE(keep.TimeStamp, changed);
        QCOMPARE(row(disk, QStringLiteral("A:\\A\\B\\MID.TXT")).value().FileDesc, QStringLiteral("MID.TXT note"));
    }

    void cancel_changesNothing_data()
    {
        // An empty inWindow means the command is stopped at the question and the window must not
        // appear; otherwise it says how the window is left. The sounds tell how far the command
        // got.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("inWindow");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("first question") << int(MessageBox::Cancel) << "" << QStringList{"UpdateDisk"};
        QTest::newRow("Cancel in the window")
            << int(MessageBox::Ok) << "btnCancel" << QStringList{"UpdateDisk", "ConfirmUpdate"};
        QTest::newRow("window closed") << int(MessageBox::Ok) << "close" << QStringList{"UpdateDisk", "ConfirmUpdate"};
    }

    void cancel_changesNothing()
    {
        QFETCH(int, answer);
        QFETCH(QString, inWindow);
        logAndChange();
        // The diskette has already been changed by now, so an update that wrote anything in spite
        // of the cancel would show in the dump.
        const QStringList before = dumpRows(m_fixture->catalog());
        messages().expect(MessageBox::Answer(answer));
        const bool shown = update([&](ConfirmLists &window) {
            if (inWindow == QLatin1String("btnCancel")) {
                QTest::mouseClick(child<QPushButton>(&window, "btnCancel"), Qt::LeftButton);
            } else {
                window.close();
            }
            // The Cancel button and closing the window must both count as a rejection, because the
            // command goes on to write when the window is accepted.
            QCOMPARE(window.result(), int(QDialog::Rejected));
        });
        // The lambda does not run when the command stops at the question, so this is what checks
        // that row of the data.
        QCOMPARE(shown, !inWindow.isEmpty());
        QCOMPARE(dumpRows(m_fixture->catalog()), before);
        QTEST(sounds(), "sounds");
    }

    void otherRows_replaceEveryRow_data()
    {
        // The two cases reach the same end by different ways: either the files are others, or they
        // are the same files under another drive letter. In both, no full path of the old rows is
        // found again.
        QTest::addColumn<int>("loggedIn");
        QTest::addColumn<bool>("otherDiskette");
        QTest::newRow("another diskette than the named one") << 1 << true;
        QTest::newRow("logged in B:, updated in A:") << 2 << false;
    }

    void otherRows_replaceEveryRow()
    {
        QFETCH(int, loggedIn);
        QFETCH(bool, otherDiskette);
        put(QStringLiteral("ROOT.TXT"));
        put(QStringLiteral("DIR/IN.TXT"));
        // Replaces the drives set up by init, so that the diskette is in one drive alone; with A:
        // still filled, the disk of the second case could be logged from there.
        drives() = ScriptedDrives();
        drives().insert(loggedIn, m_floppy, 700, 3);
        const qint64 disk = logDisk(QStringLiteral("Named"));
        QList<qint64> oldIds;
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            oldIds.append(file.FileID);
            m_fixture->catalog().setFileDescription(file.FileID, QStringLiteral("note"));
        }

        if (otherDiskette) {
            // From here put writes into a second folder, and the insert further down hands that
            // folder to A:. The rows already logged still come from the first one.
            m_floppy = m_dir.filePath(testCaseName() + QStringLiteral("-other"));
            put(QStringLiteral("OTHER.TXT"));
            put(QStringLiteral("DIR/ELSE.TXT"));
        }
        drives() = ScriptedDrives();
        drives().insert(1, m_floppy, 111, 4);
        messages().expect(MessageBox::Ok);
        QVERIFY(update(accept));

        const QStringList expected = otherDiskette ? QStringList{"A:\\DIR\\ELSE.TXT", "A:\\OTHER.TXT"}
                                                   : QStringList{"A:\\DIR\\IN.TXT", "A:\\ROOT.TXT"};
        // In the second case the paths begin with A:, although the files were logged from B:, so
        // DIR\IN.TXT is a new row as well.
        QCOMPARE(fullNames(disk), expected);
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            QVERIFY(!oldIds.contains(file.FileID));
            QCOMPARE(file.FileDesc, QString());
        }
        // The disk keeps its name and the format it was logged with.
        const DiskRecord after = diskRow(disk);
        QCOMPARE(after.DiskName, QStringLiteral("Named"));
        // The diskette was logged with format 3 and updated from a drive with format 4. The
        // capacity staying at 720 KB shows that the update took the free space from the drive but
        // not the format.
        QCOMPARE(after.Capacity, QStringLiteral("720 KB"));
        QCOMPARE(after.SpaceAvailable, 111);
    }

    void archives_duringAnUpdate_data()
    {
        // The option of an add-disk dialog decides whether new archives are read during an update.
        // Without a dialog they are not, which is why that row has ticked as false.
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("no add-disk dialog") << false << false;
        QTest::newRow("hidden dialog, option ticked") << true << true;
        QTest::newRow("hidden dialog, option not ticked") << true << false;
    }

    void archives_duringAnUpdate()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, ticked);
        put(QStringLiteral("LOGGED.ZIP"), craftZip({{"ONE.TXT", "1", 0}}));
        put(QStringLiteral("UNREAD.ZIP"), craftZip({{"ONE.TXT", "1", 0}}));
        const qint64 disk = logDisk(QStringLiteral("Archives"));
        // Both archives were read at logging. Clearing the flag leaves the entry of UNREAD.ZIP in
        // place, so a later "one.txt" proves that the update did not read this archive again.
        setZipInfo(m_fixture->catalog(), row(disk, QStringLiteral("A:\\UNREAD.ZIP")).value().FileID, false);
        // Unchanged in size and time, but with another directory: only a re-read can tell.
        const QDateTime stamp = row(disk, QStringLiteral("A:\\LOGGED.ZIP")).value().TimeStamp;
        // ONE.TXT and TWO.TXT have names and contents of equal length, so the new archive is as
        // large as the old one, and the time is taken from the logged row.
        put(QStringLiteral("LOGGED.ZIP"), craftZip({{"TWO.TXT", "2", 0}}), stamp);
        put(QStringLiteral("UNREAD.ZIP"), craftZip({{"TWO.TXT", "2", 0}}), stamp);
        put(QStringLiteral("NEW.ZIP"), craftZip({{"NEW.TXT", "n", 0}}));
        if (dialog) {
            // An add-disk dialog left hidden by Cancel, with its option as the user left it.
            auto *addDisk = new AddDisk(session(), m_main.get());
            // The dialog is created but not shown, and m_main owns it. The command finds it
            // through the main window it is given.
            addDisk->findChild<QCheckBox *>(QStringLiteral("GetZip"))->setChecked(ticked);
        }

        messages().expect(MessageBox::Ok);
        QVERIFY(update(accept));

        const auto entryNames = [this, disk](const char *fullName) {
            QStringList names;
            for (const ZipEntryRecord &entry :
                 zipEntriesOf(m_fixture->catalog(), row(disk, QLatin1String(fullName)).value().FileID)) {
                names.append(entry.ItemFileName);
            }
            return names;
        };
        // An archive whose flag is set is read again at an update even if size and time are the
        // same, and whatever the dialog's option says; the option matters for NEW.ZIP.
        QCOMPARE(entryNames("A:\\LOGGED.ZIP"), QStringList{"two.txt"});
        QCOMPARE(entryNames("A:\\UNREAD.ZIP"), QStringList{"one.txt"});
        QCOMPARE(row(disk, QStringLiteral("A:\\NEW.ZIP")).value().ZipInfo, ticked);
        QCOMPARE(entryNames("A:\\NEW.ZIP"), ticked ? QStringList{"new.txt"} : QStringList());
    }

    // Names are bytes: ones that are not UTF-8, and backslashes, each keep a row of their own, are
    // shown with escapes, and are found again by the update and the archive reader.
    void namesThatAreNotUtf8_keepTheirRowsAndNotes()
    {
        // The names below are raw bytes, so the folder's path is turned into bytes too. Passing
        // the names through QString could lose the bytes that are not UTF-8 and make two names
        // one.
        const QByteArray floppy = QFile::encodeName(m_floppy);
        const QByteArray oneEntry = craftZip({{"ONE.TXT", "1", 0}});
        writeNativeFile(floppy + "/\xff.TXT", "ff");
        // A different length from the file before it, 5 bytes against 2, so the sizes checked
        // below show that each row belongs to the right file.
        writeNativeFile(floppy + "/\xfe.TXT", "three");
        // Joined to its folder, this name reads like the folder Z and the file xab.ZIP.
        writeNativeFile(floppy + "/Z\xab.ZIP", oneEntry, logged);
        writeNativeFile(floppy + "/D\xff/IN.TXT", "in");
        writeNativeFile(floppy + "/D\xff/\xab.ZIP", oneEntry, logged);
        // On this file system a backslash is an ordinary character of a name. It is shown as \x5c,
        // so the folder cannot be taken for a folder A with a folder B in it.
        writeNativeFile(floppy + "/A\\B/IN.TXT", "back");
        const qint64 disk = logDisk(QStringLiteral("Bytes"));
        QCOMPARE(fullNames(disk), QStringList({"A:\\D\\xff\\\\xab.ZIP", "A:\\D\\xff\\IN.TXT", "A:\\A\\x5cB\\IN.TXT",
                                               "A:\\\\xfe.TXT", "A:\\\\xff.TXT", "A:\\Z\\xab.ZIP"}));
        QCOMPARE(row(disk, QStringLiteral("A:\\\\xff.TXT")).value().FileSize, 2);
        QCOMPARE(row(disk, QStringLiteral("A:\\\\xfe.TXT")).value().FileSize, 5);
        for (const FileRecord &file : m_fixture->catalog().files(disk, FileOrder::Natural)) {
            m_fixture->catalog().setFileDescription(file.FileID,
                                                    file.FilePath + file.FileName + QStringLiteral(" note"));
            // An archive that could not be found again under its shown name would have no entry,
            // while the plain files must have none.
            QCOMPARE(zipEntriesOf(m_fixture->catalog(), file.FileID).size(), file.ZipInfo ? 1 : 0);
        }
        const QStringList before = rowTexts(disk);

        // Another directory of the same size and time: only a re-read of the archives shows it.
        const QByteArray otherEntry = craftZip({{"TWO.TXT", "2", 0}});
        for (const char *archive : {"/Z\xab.ZIP", "/D\xff/\xab.ZIP"}) {
            writeNativeFile(floppy + archive, otherEntry, logged);
        }
        messages().expect(MessageBox::Ok);
        QVERIFY(update(accept));

        // Size, time, FileID, note and marks must all be as before. Had a name not been
        // recognised, its row would have been removed and added again with a new ID and no note.
        QCOMPARE(rowTexts(disk), before);
        for (const char *archive : {"A:\\Z\\xab.ZIP", "A:\\D\\xff\\\\xab.ZIP"}) {
            const QList<ZipEntryRecord> entries =
                zipEntriesOf(m_fixture->catalog(), row(disk, QLatin1String(archive)).value().FileID);
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().ItemFileName, QStringLiteral("two.txt"));
        }
    }

    void failingWalk_leavesTheCatalogAsItWas_data()
    {
        // mediumAtAll tells whether the medium opens for the update's walk: if not, opening it
        // throws; if so, it opens and then fails as it is read. The two give different reasons in
        // the same message.
        QTest::addColumn<bool>("mediumAtAll");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("text");
        // The update writes the folders the confirmed lists were read from without listing them
        // again; it finds the diskette gone where its root no longer answers.
        const QString gone = QStringLiteral("The diskette could no longer be read while %1 was being read:\n%2\n\n"
                                            "Nothing was changed in the catalog.");
        QTest::newRow("root unreadable") << true << ""
                                         << gone.arg(QLatin1String("A:\\"), QLatin1String("Input/output error"));
        QTest::newRow("gone before the walk")
            << false << "" << gone.arg(QLatin1String("A:\\"), QLatin1String("Drive not ready"));
    }

    void failingWalk_leavesTheCatalogAsItWas()
    {
        QFETCH(bool, mediumAtAll);
        QFETCH(QString, failing);
        QFETCH(QString, text);
        // An archive in the folder the walk reaches first, changed so that its re-read writes rows.
        put(QStringLiteral("OLD/PACK.ZIP"), craftZip({{"ONE.TXT", "1", 0}}));
        const qint64 disk = logAndChange();
        // Gains a second entry and another time, so an update that ran partway would leave both
        // the row and the entries changed; the full dump below would show either.
        put(QStringLiteral("OLD/PACK.ZIP"), craftZip({{"ONE.TXT", "1", 0}, {"TWO.TXT", "2", 0}}), changed);
        put(QStringLiteral("OLD/LATE.TXT"));
        remove(QStringLiteral("GROW.TXT"));
        drives().drive(1).freeKB = 5;
        const QStringList before = dumpRows(m_fixture->catalog());
        const QString floppy = m_floppy;
        // Set after logAndChange, so that its two ordinary opens go to the look at the diskette
        // and to the confirmation window, and the failure strikes when the lists have been
        // accepted.
        duringTheUpdateWalk([floppy, mediumAtAll, failing]() -> std::unique_ptr<Medium> {
            if (!mediumAtAll) {
                throw MediumError(QStringLiteral("Drive not ready"));
            }
            return FailingFolder::takenOutAt(floppy, failing);
        });
        m_fixture->standIns.sound.played.clear();

        // The first answer is for the question to insert the disk, the second for the failure
        // message.
        messages().expect(MessageBox::Ok);
        messages().expect(MessageBox::Ok);
        QVERIFY(update(accept));
        // Compares the whole catalog, not just this disk, so changes begun before the failure must
        // have been undone.
        QCOMPARE(dumpRows(m_fixture->catalog()), before);
        QCOMPARE(messages().shown().constLast(),
                 (ScriptedMessageBox::Shown{text, MessageBox::Exclamation, QStringLiteral("Voldex")}));
        QVERIFY(!sounds().contains(QStringLiteral("EndUpdate")));
        QCOMPARE(session().DiskData.current().ID, disk);

        // The program goes on: with the diskette back, the next update goes through.
        drives().insert(1, m_floppy, 5, 4);
        messages().expect(MessageBox::Ok);
        QVERIFY(update(accept));
        // The second update brings in what the failed one had to leave: the new file, the second
        // archive entry, the removed file and the free space of 5 KB.
        QVERIFY(row(disk, QStringLiteral("A:\\OLD\\LATE.TXT")));
        QCOMPARE(
            zipEntriesOf(m_fixture->catalog(), row(disk, QStringLiteral("A:\\OLD\\PACK.ZIP")).value().FileID).size(),
            2);
        QVERIFY(!row(disk, QStringLiteral("A:\\GROW.TXT")));
        QCOMPARE(diskRow(disk).SpaceAvailable, 5);
        QCOMPARE(sounds().constLast(), QStringLiteral("EndUpdate"));
    }

    void noDisketteAfterTheWalk_keepsTheOldSpace()
    {
        const qint64 disk = logAndChange();
        const QString floppy = m_floppy;
        ScriptedDrives *scripted = &drives();
        // The rows are read from the folder as usual, but the medium's callback makes the drive
        // report that it is not ready. The free space is asked for after that, so the file changes
        // hold while the space stays at the logged 1213 instead of 999.
        duringTheUpdateWalk([floppy, scripted]() -> std::unique_ptr<Medium> {
            return std::make_unique<FailingFolder>(floppy, std::nullopt,
                                                   [scripted] { scripted->drive(1).freeStatus = Drives::NotReady; });
        });
        messages().expect(MessageBox::Ok);
        messages().expect(MessageBox::Ok);
        QVERIFY(update(accept));
        QVERIFY(row(disk, QStringLiteral("A:\\ADDED.TXT")));
        QVERIFY(!row(disk, QStringLiteral("A:\\GONE.ZIP")));
        QCOMPARE(diskRow(disk).SpaceAvailable, 1213);
        QCOMPARE(messages().shown().constLast(),
                 (ScriptedMessageBox::Shown{QStringLiteral("No diskette in drives!"), MessageBox::Exclamation,
                                            QStringLiteral("Error!")}));
        // No EndUpdate sound follows, even though the rows were written: the missing diskette is
        // reported in its place.
        QCOMPARE(sounds(), QStringList({"UpdateDisk", "ConfirmUpdate", "ReadingDisk"}));
        QCOMPARE(session().FileData.rowCount(), 6);
    }

    void unreadableDiskette_endsBeforeTheWindow_data()
    {
        // When answers is false the drive does not even report its free space; when true it does,
        // but its medium cannot be opened. The second case adds the reason to the message.
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("no diskette") << false << "No diskette in drives!" << int(MessageBox::Exclamation) << "Error!"
                                     << QStringList{"UpdateDisk", "NoDiskette"};
        QTest::newRow("diskette unreadable")
            << true << "No diskette in drives!\n\nA:\\ could not be read: Drive not ready"
            << int(MessageBox::Exclamation) << "Error!" << QStringList{"UpdateDisk", "NoDiskette"};
    }

    void unreadableDiskette_endsBeforeTheWindow()
    {
        QFETCH(bool, answers);
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, title);
        logAndChange();
        const QStringList before = dumpRows(m_fixture->catalog());
        // Takes away the medium that insert provided, so the drive has nothing to open in either
        // case.
        drives().drive(1).openMedium = nullptr;
        if (!answers) {
            drives().drive(1).freeStatus = Drives::NotReady;
        }
        messages().expect(MessageBox::Ok);
        messages().expect(MessageBox::Ok);
        // No function is passed because the window must not open; false says that it did not.
        QVERIFY(!update());
        QCOMPARE(messages().shown().constLast(), (ScriptedMessageBox::Shown{text, code, title}));
        QCOMPARE(dumpRows(m_fixture->catalog()), before);
        QTEST(sounds(), "sounds");
    }

    // OLD cannot be listed and a link loop appeared: every update skips them, says so once, and
    // keeps OLD's rows with their FileIDs and notes (OLD\MOVED.TXT too: OLD was not read), while the
    // rest of the diskette is brought in line; a new disk of the same diskette records what it can.
    void unreadableEntries_keepTheirRows_updateAfterUpdate()
    {
        const qint64 disk = logAndChange();
        // Read anew at each call, so the same filter gives the rows before the updates and after
        // each round.
        const auto oldRows = [this, disk] { return rowTexts(disk).filter(QStringLiteral("|A:\\OLD\\")); };
        const QStringList kept = oldRows();
        QCOMPARE(kept.size(), 2);
        // The links point at each other, so following either one ends in the system's error for
        // too many links. They are made after the logging, and the catalog has no rows for them.
        QVERIFY(QFile::link(QStringLiteral("L2"), m_floppy + QStringLiteral("/L1")));
        QVERIFY(QFile::link(QStringLiteral("L1"), m_floppy + QStringLiteral("/L2")));
        drives().drive(1).openMedium = [floppy = m_floppy]() -> std::unique_ptr<Medium> {
            return std::make_unique<FailingFolder>(floppy, QStringLiteral("OLD"));
        };
        // The wording of this error depends on the system and its language, so the expected text
        // is taken from the same source instead of being written out.
        const QString loop = QString::fromLocal8Bit(std::strerror(ELOOP));
        const ScriptedMessageBox::Shown skipped{
            QStringLiteral("These entries of the diskette could not be read and were skipped:\n\n"
                           "A:\\OLD\\: Input/output error\nA:\\L1: %1\nA:\\L2: %1\n\n"
                           "Everything else was read again. What the catalog holds of the skipped entries is kept as "
                           "it was.")
                .arg(loop),
            MessageBox::Exclamation, QStringLiteral("Voldex")};

        // One round would not show a loss that comes with a delay, such as rows marked as not
        // found in one update and swept in the next.
        for (int round = 1; round <= 3; ++round) {
            messages().expect(MessageBox::Ok);
            messages().expect(MessageBox::Ok);
            QStringList updated;
            QVERIFY(update([&](ConfirmLists &window) {
                updated = items(window, "UpdatedList");
                accept(window);
            }));
            // Of the six files on the diskette OLD\STAY.TXT is missing here, because its folder
            // could not be listed; its row is nevertheless in the catalog below.
            QCOMPARE(updated, QStringList({"KEEP.TXT", "MOVED.TXT", "ADDED.TXT", "GROW.TXT", "KEEP.TXT"}));
            // Two boxes a round, the question and the one list of skipped entries, which makes six
            // after the third.
            QCOMPARE(messages().shown().size(), 2 * round);
            QCOMPARE(messages().shown().constLast(), skipped);
            QCOMPARE(oldRows(), kept);
            // Seven rows: the two of OLD, GROW.TXT and KEEP.TXT in their old places, and the three
            // new ones. GONE.ZIP was in the root, which could be read, so its row is removed.
            QCOMPARE(fullNames(disk),
                     QStringList({"A:\\OLD\\MOVED.TXT", "A:\\OLD\\STAY.TXT", "A:\\GROW.TXT", "A:\\KEEP.TXT",
                                  "A:\\NEW\\KEEP.TXT", "A:\\NEW\\MOVED.TXT", "A:\\ADDED.TXT"}));
            QCOMPARE(row(disk, QStringLiteral("A:\\GROW.TXT")).value().FileDesc, QStringLiteral("GROW.TXT note"));
            QCOMPARE(sounds().constLast(), QStringLiteral("EndUpdate"));
        }

        // Adding a disk asks for no diskette here, so the one answer is for the list of skipped
        // entries.
        messages().expect(MessageBox::Ok);
        const qint64 again = logDisk(QStringLiteral("Again"));
        // A new disk has no earlier rows to keep, so nothing of OLD appears in it.
        QCOMPARE(fullNames(again), QStringList({"A:\\NEW\\KEEP.TXT", "A:\\NEW\\MOVED.TXT", "A:\\ADDED.TXT",
                                                "A:\\GROW.TXT", "A:\\KEEP.TXT"}));
        QCOMPARE(messages().shown().constLast().text,
                 QString(skipped.text)
                     .replace(QStringLiteral("Everything else was read again. What the "
                                             "catalog holds of the skipped entries is kept "
                                             "as it was."),
                              QStringLiteral("Everything else was recorded.")));
    }

    void fullList_endsTheFillWithTheListsAsTheyAre_data()
    {
        // With room for 3, the catalog's five names already overflow and the diskette's list stays
        // empty. With room for 5, the catalog's names fit exactly without counting as too many,
        // and the diskette's sixth name, the second KEEP.TXT, is the one left out.
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("updated");
        QTest::newRow("the catalog's list") << 3 << QStringList{"MOVED.TXT", "STAY.TXT", "GONE.ZIP"} << QStringList();
        QTest::newRow("the diskette's list")
            << 5 << QStringList{"MOVED.TXT", "STAY.TXT", "GONE.ZIP", "GROW.TXT", "KEEP.TXT"}
            << QStringList{"STAY.TXT", "KEEP.TXT", "MOVED.TXT", "ADDED.TXT", "GROW.TXT"};
    }

    void fullList_endsTheFillWithTheListsAsTheyAre()
    {
        QFETCH(int, capacity);
        const qint64 disk = logAndChange();
        messages().expect(MessageBox::Ok);
        ProgressWindow progress(session(), QString(), nullptr);
        LoggingContext context = loggingContext(session(), progress);
        // Called below the command, so that a small capacity can be given and no window opens. The
        // names come without marks, and the question to insert the disk is not asked, which leaves
        // one box to answer.
        const std::optional<ConfirmListNames> names = prepareUpdate(context, disk, capacity);
        // A full list is not a failure: the names gathered so far are still handed back.
        QVERIFY(names);
        QTEST(names->current, "current");
        QTEST(names->updated, "updated");
        QCOMPARE(messages().shown(), (QList<ScriptedMessageBox::Shown>{
                                         {QStringLiteral("You've filled the listbox. Search being abandoned..."),
                                          MessageBox::OkOnly, QStringLiteral("Voldex")}}));
    }
};

// The tests open real widgets and so need an application object with widget support, which this
// macro creates before running them.
QTEST_MAIN(TestUpdateDisk)
#include "tst_updatedisk.moc"
