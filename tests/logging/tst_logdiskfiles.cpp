/*
 * Exercises LogDiskFiles by writing a folder that plays the diskette, running the walk against a
 * new catalog and comparing the rows, messages and sounds that result. A test lays out files with
 * put(), runs logDisk() and reads the outcome back through rows(), fullNames() or row(). Update
 * tests run the walk twice on the same disk, with markForUpdate() between the runs so that the
 * second one has to set the found flags itself. Failures come from symbolic links on the real file
 * system or from a scripted drive that hands out a failing medium. A message box answer must be
 * queued with expect() before the run that shows the message.
 */
#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/files.h"
#include "catalog/statements.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "platform/eventsounds.h"
#include "support/failingfolder.h"
#include "support/loggingtest.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// The time put() gives a file unless the test passes another. Being fixed, it lets the walk test
// compare TimeStamp for equality instead of tolerating a range.
const QDateTime logged(QDate(1998, 3, 7), QTime(14, 7, 8));

} // namespace

// The folder, catalog, scripted drives and message box come from the base class; init() sets them
// anew for each test run, so no test sees what another one left.
class TestLogDiskFiles final : public LoggingTest
{
    Q_OBJECT

private:
    // Sounds in the order the engine asked for them. They add up over several logDisk() calls
    // within one test, as they are cleared in init() and not per call.
    QList<SoundEvent> m_sounds;
    // The ID addDisk() returned in init(). The walk writes its rows under it, and rows() and
    // markForUpdate() select by it, so rows of a second disk in the same catalog stay out of the
    // comparisons.
    qint64 m_disk = 0;

    // The path is relative to the diskette's folder and uses forward slashes, while the catalog's
    // rows use backslashes after a drive letter. Putting the same path again replaces the
    // contents, which is how a test changes a file between two walks.
    void put(const QString &path, const QByteArray &bytes = "data", const QDateTime &modified = logged)
    {
        writeMediumFile(m_floppy + QLatin1Char('/') + path, bytes, modified);
    }
    // The options are filled by position: the first reads archives' entries, the second makes the
    // run an update, the third walks all folder levels. So {false, true} is an update of the first
    // level with the archive option unticked.
    bool logDisk(LogOptions options = {})
    {
        // The context is built for each call, but it works on the members, so shown messages,
        // drive calls and sounds of successive runs gather in the same objects.
        LoggingContext context{*m_catalog, m_drives, m_messages, [this](SoundEvent event) { m_sounds.append(event); }};
        return LogDiskFiles(context, m_disk, options);
    }
    // Queries the catalog at each call, so a list taken before an update is a snapshot that can be
    // compared with a later one.
    QList<FileRecord> rows() const { return m_catalog->files(m_disk, FileOrder::Natural); }
    // "A:\TWO\M.TXT" for every row, in the order they were written.
    QStringList fullNames() const
    {
        QStringList names;
        for (const FileRecord &row : rows()) {
            names.append(row.FilePath + row.FileName);
        }
        return names;
    }
    // Compares the whole name exactly, letter case included, and returns a copy of the row.
    // Callers that use value() without a check rely on the row being there, as an empty result
    // would throw.
    std::optional<FileRecord> row(const QString &fullName) const
    {
        for (const FileRecord &file : rows()) {
            if (file.FilePath + file.FileName == fullName) {
                return file;
            }
        }
        return std::nullopt;
    }
    // The one message that names the skipped entries, given a line each.
    static ScriptedMessageBox::Shown skippedMessage(const QString &lines, bool update)
    {
        // The lines are passed joined by newlines with none at the end, because the closing text
        // brings its own blank line. The update's ending differs from the first logging's as only
        // an update has older rows to keep.
        return {QStringLiteral("These entries of the diskette could not be read and were skipped:\n\n") + lines +
                    (update ? QStringLiteral("\n\nEverything else was read again. What the catalog holds of the "
                                             "skipped entries is kept as it was.")
                            : QStringLiteral("\n\nEverything else was recorded.")),
                int(MessageBox::Exclamation), QStringLiteral("Voldex")};
    }
    void markForUpdate()
    {
        // ID here is the disk's, not the file's FileID, so one statement clears the flag of all
        // the disk's rows. A flag found set after the next walk was therefore set by that walk.
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 0 WHERE ID = ?"), {m_disk});
    }

private Q_SLOTS:
    void init()
    {
        const QString name = testCaseName();
        m_floppy = m_dir.filePath(name);
        QDir().mkpath(m_floppy);
        m_catalog = Catalog::create(m_dir.filePath(name + QStringLiteral(".mdb")));
        m_disk = m_catalog->addDisk({0, QStringLiteral("logged"), {}, {}, 0, {}});
        // A new object also drops any openMedium function the previous test installed; otherwise
        // its failing medium would carry over.
        m_drives = ScriptedDrives();
        m_drives.insert(1, m_floppy);
        m_messages = ScriptedMessageBox();
        m_sounds.clear();
    }

    void cleanup()
    {
        // Checked after each test, so an answer that was queued but not used up fails the test
        // even when its own comparisons passed.
        QVERIFY(m_messages.allAnswered());
        m_catalog.reset();
    }

    void walk_visitsTheRootsFoldersLastToFirstThenTheRoot()
    {
        put(QStringLiteral("ROOT.TXT"), "twelve bytes");
        put(QStringLiteral("AAA.TXT"));
        put(QStringLiteral("MixedCase.Txt"));
        put(QStringLiteral(".hidden"));
        put(QStringLiteral("ONE/Z.TXT"));
        put(QStringLiteral("ONE/A.TXT"));
        put(QStringLiteral("ONE/SUB/DEEP.TXT")); // two levels down: not visited
        put(QStringLiteral("TWO/M.TXT"));
        put(QStringLiteral("HIDDENONLY/.profile"));
        put(QStringLiteral(".CACHE/X.TXT")); // a hidden folder is not visited
        QDir(m_floppy).mkdir(QStringLiteral("EMPTY"));

        QVERIFY(logDisk());
        // HIDDENONLY and EMPTY leave no trace, as a folder without visible files gives no row. The
        // order shown is the order of writing: TWO before ONE, but A.TXT before Z.TXT inside ONE.
        QCOMPARE(fullNames(), QStringList({"A:\\TWO\\M.TXT", "A:\\ONE\\A.TXT", "A:\\ONE\\Z.TXT", "A:\\AAA.TXT",
                                           "A:\\MixedCase.Txt", "A:\\ROOT.TXT"}));
        const std::optional<FileRecord> root = row(QStringLiteral("A:\\ROOT.TXT"));
        QVERIFY(root);
        QCOMPARE(root->ID, m_disk);
        QCOMPARE(root->FileSize, 12);
        QCOMPARE(root->TimeStamp, logged);
        QVERIFY(root->FoundOnUpdate);
        QVERIFY(!root->ZipInfo);
        // One sound for the whole walk, not one per folder: the list has a single element although
        // several folders were read.
        QCOMPARE(m_sounds, QList<SoundEvent>{SoundEvent::ReadingDisk});
    }

    void walk_readsDriveBWhenANeverAnswers()
    {
        m_drives = ScriptedDrives();
        m_drives.insert(2, m_floppy);
        put(QStringLiteral("DIR/ON.B"));
        QVERIFY(logDisk());
        QCOMPARE(fullNames(), QStringList{"B:\\DIR\\ON.B"});
        // Drive 1 is asked for its free space and not opened after that, while drive 2 is opened
        // straight away. The numbers match the letters, 1 being A: and 2 being B:.
        QCOMPARE(m_drives.calls, QStringList({"free 1", "medium 2"}));
    }

    void archives_areReadOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("getZip");
        QTest::newRow("option ticked") << true;
        QTest::newRow("option not ticked") << false;
    }

    void archives_areReadOnlyWhenAsked()
    {
        QFETCH(bool, getZip);
        // The name alone decides, since all six files hold the same valid ZIP bytes. A name ending
        // in the letters zip in either case counts even without a dot, as OLDZIP does; ZIP.TXT and
        // ZI do not.
        const QStringList archives{"archive.zip", "PACK.ZIP", "OLDZIP", "SUB/IN.ZIP"};
        for (const QString &name : archives + QStringList{"ZIP.TXT", "ZI"}) {
            put(name, craftZip({{"ENTRY.TXT", "entry", 0}}));
        }
        QVERIFY(logDisk({getZip, false}));
        for (const FileRecord &file : rows()) {
            // Brings a catalog name back to the form of the list: mid(3) drops the drive's three
            // characters and the separators are turned, so A:\SUB\IN.ZIP becomes SUB/IN.ZIP.
            const bool archive = archives.contains(QString(file.FilePath + file.FileName).mid(3).replace('\\', '/'));
            QCOMPARE(file.ZipInfo, getZip && archive);
            QCOMPARE(ZipEntryRows(*m_catalog).ofArchive(file.FileID).size(), getZip && archive ? 1 : 0);
        }
        // Without this count the loop above would pass on an empty catalog, as it would have no
        // row to check.
        QCOMPARE(rows().size(), 6);
    }

    void newRows_keepTheWalksOrder_andAnArchiveGetsItsEntries_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("archiveAt");
        // Rows of another disk added and deleted before the walk: the identities of new rows
        // then go on past theirs, not from the highest one left.
        QTest::addColumn<int>("deletedBefore");
        QTest::newRow("the archive alone") << 1 << 0 << 0;
        // archiveAt counts from 0, so 64 is the last of 65 files in DIR. The sizes vary how many
        // rows come before and after the archive, whose entries must end up under the right FileID
        // in each case.
        QTest::newRow("the archive last") << 65 << 64 << 0;
        QTest::newRow("the archive among many") << 200 << 129 << 0;
        QTest::newRow("the archive first, after deleted rows") << 130 << 0 << 70;
        QTest::newRow("the archive among many, after deleted rows") << 200 << 127 << 3;
    }

    void newRows_keepTheWalksOrder_andAnArchiveGetsItsEntries()
    {
        QFETCH(int, files);
        QFETCH(int, archiveAt);
        QFETCH(int, deletedBefore);
        const qint64 other = m_catalog->addDisk({0, QStringLiteral("other"), {}, {}, 0, {}});
        for (int at = 0; at < deletedBefore; ++at) {
            m_catalog->addFile(
                {0, other, QStringLiteral("GONE%1.TXT").arg(at), QStringLiteral("A:\\"), 1, logged, true, false, {}});
        }
        deleteFilesOfDisk(*m_catalog, other);
        QStringList written;
        for (int at = 0; at < files; ++at) {
            // Padding the number to three digits makes the order of names equal the order of
            // numbers: F002 sorts before F010, where F2 would sort after F10. The list of expected
            // names can then be built in the same loop.
            const QString name =
                QStringLiteral("F%1.%2").arg(at, 3, 10, QLatin1Char('0')).arg(at == archiveAt ? "ZIP" : "TXT");
            put(QStringLiteral("DIR/") + name, at == archiveAt ? craftZip({{"ENTRY.TXT", "entry", 0}}) : "data");
            written.append(QStringLiteral("A:\\DIR\\") + name);
        }
        // A file in the root is written after those of DIR, so the walk gives one row more than
        // the files column says.
        put(QStringLiteral("LAST.TXT"));
        written.append(QStringLiteral("A:\\LAST.TXT"));
        QVERIFY(logDisk({true, false}));
        QCOMPARE(fullNames(), written);
        const std::optional<FileRecord> archive = row(written.at(archiveAt));
        QVERIFY(archive);
        QVERIFY(archive->ZipInfo);
        QCOMPARE(zipEntriesOf(*m_catalog, archive->FileID).size(), 1);
        // The catalog is new, so the deleted rows took the FileIDs from 1 on. With 70 of them the
        // first new row gets 71; with none it gets 1.
        QCOMPARE(rows().constFirst().FileID, deletedBefore + 1);
    }

    // The new rows go in by name, yet their FileIDs follow the walk one after another from the
    // table's counter, an archive's row given its entries amid them.
    void newRows_fileIdsFollowTheWalk_notTheNames()
    {
        const qint64 other = m_catalog->addDisk({0, QStringLiteral("other"), {}, {}, 0, {}});
        m_catalog->addFile({0, other, QStringLiteral("GONE.TXT"), QStringLiteral("A:\\"), 1, logged, true, false, {}});
        deleteFilesOfDisk(*m_catalog, other);
        put(QStringLiteral("zeta.txt"));
        put(QStringLiteral("Alpha.TXT"));
        put(QStringLiteral("B/b.txt"));
        put(QStringLiteral("B/A.ZIP"), craftZip({{"ENTRY.TXT", "entry", 0}}));
        put(QStringLiteral("B/y.txt"));
        put(QStringLiteral("C/Z.TXT"));
        put(QStringLiteral("C/a.txt"));
        // Reading archives is switched on so that A.ZIP's entries have to be attached while the
        // numbering of the rows around it goes on unbroken.
        QVERIFY(logDisk({true, false}));
        // The last folder first, each folder's files as listed: not in the names' order.
        const QStringList walked{"A:\\C\\a.txt", "A:\\C\\Z.TXT",  "A:\\B\\A.ZIP", "A:\\B\\b.txt",
                                 "A:\\B\\y.txt", "A:\\Alpha.TXT", "A:\\zeta.txt"};
        QList<qint64> ids;
        QStringList names;
        for (const FileRecord &file : rows()) {
            ids.append(file.FileID);
            names.append(file.FilePath + file.FileName);
        }
        QCOMPARE(names, walked);
        for (qsizetype at = 0; at < ids.size(); ++at) {
            QCOMPARE(ids.at(at), qint64(2 + at)); // past the deleted row's FileID 1
        }
        const std::optional<FileRecord> archive = row(QStringLiteral("A:\\B\\A.ZIP"));
        QVERIFY(archive && archive->ZipInfo);
        QCOMPARE(zipEntriesOf(*m_catalog, archive->FileID).size(), 1);
        // The next add goes on past them.
        QCOMPARE(m_catalog->addFile(
                     {0, other, QStringLiteral("NEXT.TXT"), QStringLiteral("A:\\"), 1, logged, true, false, {}}),
                 qint64(2 + walked.size()));
    }

    // A file found again must keep its FileID, since the description and the archive's entries
    // hang on that row; size and time are the parts that are refreshed.
    void update_keepsRowsOfFilesFoundAgain()
    {
        put(QStringLiteral("NOTE.TXT"), "before");
        put(QStringLiteral("GAMES/SAME.ZIP"), craftZip({{"ONE.TXT", "1", 0}}));
        put(QStringLiteral("GAMES/UNREAD.ZIP"), craftZip({{"ONE.TXT", "1", 0}}));
        QVERIFY(logDisk({true, false}));
        // Clears the flag but leaves the one entry row logged before. The count of 1 checked at
        // the end is that old row, which shows that the archive was not read again although it now
        // holds two entries.
        setZipInfo(*m_catalog, row(QStringLiteral("A:\\GAMES\\UNREAD.ZIP")).value().FileID, false);
        const FileRecord before = row(QStringLiteral("A:\\NOTE.TXT")).value();
        m_catalog->setFileDescription(before.FileID, QStringLiteral("my note"));

        const QDateTime changed(QDate(2001, 1, 2), QTime(3, 4, 6));
        put(QStringLiteral("NOTE.TXT"), "after, and longer", changed);
        put(QStringLiteral("GAMES/SAME.ZIP"), craftZip({{"ONE.TXT", "1", 0}, {"TWO.TXT", "2", 0}}));
        put(QStringLiteral("GAMES/UNREAD.ZIP"), craftZip({{"ONE.TXT", "1", 0}, {"TWO.TXT", "2", 0}}));
        put(QStringLiteral("GAMES/NEW.ZIP"), craftZip({{"ONE.TXT", "1", 0}}));
        // The first logging left the flags set, so without this the check of FoundOnUpdate below
        // would pass even if the update found nothing.
        markForUpdate();
        // As the update runs the engine with no add-disk dialog around: the option is unticked.
        QVERIFY(logDisk({false, true}));

        const FileRecord after = row(QStringLiteral("A:\\NOTE.TXT")).value();
        QCOMPARE(after.FileID, before.FileID);
        QCOMPARE(after.FileDesc, QStringLiteral("my note"));
        // The new text, "after, and longer", is 17 bytes long; "before" was 6.
        QCOMPARE(after.FileSize, 17);
        QCOMPARE(after.TimeStamp, changed);
        for (const FileRecord &file : rows()) {
            QVERIFY2(file.FoundOnUpdate, qPrintable(file.FileName));
        }
        // An archive whose entries are logged is read again; others are not.
        QCOMPARE(ZipEntryRows(*m_catalog).ofArchive(row(QStringLiteral("A:\\GAMES\\SAME.ZIP")).value().FileID).size(),
                 2);
        QCOMPARE(ZipEntryRows(*m_catalog).ofArchive(row(QStringLiteral("A:\\GAMES\\UNREAD.ZIP")).value().FileID).size(),
                 1);
        // A file new to the catalog has no logged entries that would call for a reading, so with
        // the option unticked it is recorded as a plain file.
        QVERIFY(!row(QStringLiteral("A:\\GAMES\\NEW.ZIP")).value().ZipInfo);
        // Three files logged at first plus NEW.ZIP. A fifth row would mean that a file found again
        // had been added a second time.
        QCOMPARE(rows().size(), 4);
    }

    void namesAreLookedUpAsValues()
    {
        // Quotes, wildcards and a name differing only in letter case are all names like others.
        const QStringList names{"O\"NEIL.TXT", "it's.txt", "100%_[x].txt", "note.txt", "NOTE.TXT"};
        for (const QString &name : names) {
            put(name);
        }
        QVERIFY(logDisk());
        markForUpdate();
        // The second walk has to match each name to its own row. If note.txt were taken for
        // NOTE.TXT, or % for a wildcard, some row would keep its cleared flag or a second one
        // would appear.
        QVERIFY(logDisk({false, true}));
        QStringList found;
        for (const FileRecord &file : rows()) {
            QVERIFY(file.FoundOnUpdate);
            found.append(file.FileName);
        }
        // The sizes are compared as well because the sets below would hide a name recorded twice.
        QCOMPARE(found.size(), names.size());
        QCOMPARE(QSet<QString>(found.cbegin(), found.cend()), QSet<QString>(names.cbegin(), names.cend()));
    }

    void failingMedium_writesNothing_data()
    {
        QTest::addColumn<bool>("mediumAtAll");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<SoundEvent>>("sounds");
        // Being taken out ends the walk with the folder named, and the reading sound has been
        // asked for by then. With no diskette at all the other sound, title and text come instead.
        QTest::newRow("taken out during the walk")
            << true
            << "The diskette could no longer be read while A:\\ONE\\ was being read:\nInput/output error\n\n"
               "Nothing was changed in the catalog."
            << "Voldex" << QList<SoundEvent>{SoundEvent::ReadingDisk};
        QTest::newRow("no diskette in the drive")
            << false << "No diskette in drives!\n\nA:\\ could not be read: Drive not ready"
            << "Error!" << QList<SoundEvent>{SoundEvent::NoDiskette};
    }

    void failingMedium_writesNothing()
    {
        QFETCH(bool, mediumAtAll);
        QFETCH(QString, text);
        QFETCH(QString, title);
        put(QStringLiteral("ONE/A.TXT"));
        put(QStringLiteral("TWO/M.TXT")); // read before ONE
        put(QStringLiteral("ROOT.TXT"));
        const QString floppy = m_floppy;
        // The function is called when the walk opens the drive, so the failure is set up here but
        // happens inside logDisk(). It holds its own copy of the path.
        m_drives.drive(1).openMedium = [floppy]() -> std::unique_ptr<Medium> {
            return FailingFolder::takenOutAt(floppy, QStringLiteral("ONE"));
        };
        if (!mediumAtAll) {
            // Takes the function away again, which leaves the drive without a medium for the
            // second data row.
            m_drives.drive(1).openMedium = nullptr;
        }
        m_messages.expect(MessageBox::Ok);
        QVERIFY(!logDisk());
        // TWO was read without trouble before ONE failed, so an empty list shows that rows
        // gathered before the failure are not kept either.
        QCOMPARE(fullNames(), QStringList());
        QCOMPARE(m_messages.shown(), (QList<ScriptedMessageBox::Shown>{{text, int(MessageBox::Exclamation), title}}));
        QTEST(m_sounds, "sounds");
    }

    // Entries that cannot be read are skipped and named in one message; everything else is
    // recorded. On an update the rows the catalog holds of them count as found: a file that became
    // a link loop, a folder that did, and the files of a folder that cannot be listed.
    void unreadableEntries_areSkippedNamedOnceAndKept()
    {
        put(QStringLiteral("ROOT.TXT"));
        put(QStringLiteral("WAS.TXT"));
        put(QStringLiteral("DIR/IN.TXT"));
        put(QStringLiteral("ONE/A.TXT"));
        put(QStringLiteral("TWO/B.TXT"));
        QVERIFY(logDisk());
        QCOMPARE(rows().size(), 5);

        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/WAS.TXT")));
        // The file and the folder must be gone before links of the same names can take their
        // places; their rows stay in the catalog from the first walk.
        QVERIFY(QDir(m_floppy + QStringLiteral("/DIR")).removeRecursively());
        for (const auto &[link, target] :
             {std::pair{"WAS.TXT", "WAS.TXT"}, std::pair{"DIR", "DIR"}, std::pair{"L1", "L2"}, std::pair{"L2", "L1"},
              std::pair{"TWO/SELF", "SELF"}, std::pair{".HIDDEN", ".HIDDEN"}}) {
            // The target is stored as given and resolved from the link's own folder. So SELF in
            // TWO points to itself, and L1 and L2 point to each other; following any of these ends
            // in the system's link loop error.
            QVERIFY(QFile::link(QLatin1String(target), m_floppy + u'/' + QLatin1String(link)));
        }
        put(QStringLiteral("TWO/NEW.TXT"));
        const QString floppy = m_floppy;
        m_drives.drive(1).openMedium = [floppy]() -> std::unique_ptr<Medium> {
            return std::make_unique<FailingFolder>(floppy, QStringLiteral("ONE")); // the root still lists
        };
        markForUpdate();
        m_messages.expect(MessageBox::Ok);
        QVERIFY(logDisk({false, true}));

        // Rows found again keep their places from the first walk, so NEW.TXT comes last although
        // the walk meets it in TWO, the first folder read.
        QCOMPARE(fullNames(), QStringList({"A:\\TWO\\B.TXT", "A:\\ONE\\A.TXT", "A:\\DIR\\IN.TXT", "A:\\ROOT.TXT",
                                           "A:\\WAS.TXT", "A:\\TWO\\NEW.TXT"}));
        for (const FileRecord &file : rows()) {
            QVERIFY2(file.FoundOnUpdate, qPrintable(file.FileName));
        }
        // The system's own wording is taken at run time, since the text for this error differs
        // between platforms.
        const QString loop = QString::fromLocal8Bit(std::strerror(ELOOP));
        // The lines follow the walk: TWO's link, then the folder ONE, then the root's entries by
        // name. The hidden link loops too but is not named, as hidden entries are passed over
        // before they could fail.
        QCOMPARE(m_messages.shown(),
                 QList{skippedMessage(QStringLiteral("A:\\TWO\\SELF: %1\nA:\\ONE\\: Input/output error\nA:\\DIR: %1\n"
                                                     "A:\\L1: %1\nA:\\L2: %1\nA:\\WAS.TXT: %1")
                                          .arg(loop),
                                      true)});
    }

    // A medium three folder levels deep. Walking every level, each folder's folders come before
    // its own files as the root's do, and an archive down there is read as any other; the walk of
    // the first level leaves the deeper files out.
    void depth_ofTheWalk_data()
    {
        QTest::addColumn<bool>("allLevels");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first level") << false
                                     << QStringList(
                                            {"A:\\TWO\\M.TXT", "A:\\ONE\\A.TXT", "A:\\ONE\\Z.ZIP", "A:\\ROOT.TXT"});
        // Last to first holds at each level: SUB2 comes before SUB, and DEEP before SUB's own
        // B.TXT. ONE's own files follow once all its folders are done.
        QTest::newRow("all levels") << true
                                    << QStringList({"A:\\TWO\\M.TXT", "A:\\ONE\\SUB2\\D.TXT",
                                                    "A:\\ONE\\SUB\\DEEP\\C.TXT", "A:\\ONE\\SUB\\DEEP\\PACK.ZIP",
                                                    "A:\\ONE\\SUB\\B.TXT", "A:\\ONE\\A.TXT", "A:\\ONE\\Z.ZIP",
                                                    "A:\\ROOT.TXT"});
    }

    void depth_ofTheWalk()
    {
        QFETCH(bool, allLevels);
        QFETCH(QStringList, expected);
        put(QStringLiteral("ROOT.TXT"));
        put(QStringLiteral("ONE/Z.ZIP"), craftZip({{"FIRST.TXT", "1", 0}}));
        put(QStringLiteral("ONE/A.TXT"));
        put(QStringLiteral("ONE/SUB/B.TXT"));
        put(QStringLiteral("ONE/SUB/DEEP/C.TXT"));
        put(QStringLiteral("ONE/SUB/DEEP/PACK.ZIP"), craftZip({{"IN.TXT", "in", 0}, {"TOO.TXT", "too", 0}}));
        put(QStringLiteral("ONE/SUB/.HIDDEN/X.TXT")); // a hidden folder is not visited at any level
        put(QStringLiteral("ONE/SUB2/D.TXT"));
        put(QStringLiteral("TWO/M.TXT"));
        QDir(m_floppy).mkpath(QStringLiteral("TWO/EMPTY/EMPTIER"));

        // The third option is what differs between the two data rows; reading archives is on in
        // both so that the one in DEEP can be checked.
        QVERIFY(logDisk({true, false, allLevels}));
        QCOMPARE(fullNames(), expected);
        if (allLevels) {
            const FileRecord deep = row(QStringLiteral("A:\\ONE\\SUB\\DEEP\\PACK.ZIP")).value();
            QVERIFY(deep.ZipInfo);
            QCOMPARE(ZipEntryRows(*m_catalog).ofArchive(deep.FileID).size(), 2);
        }

        // The update walks as deep again: every row is found where it was, none added.
        const QList<FileRecord> before = rows();
        markForUpdate();
        // The depth has to be given again for the update. A walk of the first level would not
        // reach the deeper files and so would leave their flags cleared.
        QVERIFY(logDisk({false, true, allLevels}));
        QCOMPARE(fullNames(), expected);
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(rows().at(i).FileID, before.at(i).FileID);
            QVERIFY(rows().at(i).FoundOnUpdate);
        }
    }

    // Walking every level, a folder that leads back to one holding it, through a symbolic link, is
    // skipped and named; a link to a folder elsewhere is walked as a folder.
    void allLevels_skipFoldersThatLoop()
    {
        put(QStringLiteral("ROOT.TXT"));
        put(QStringLiteral("ONE/A.TXT"));
        put(QStringLiteral("ONE/SUB/B.TXT"));
        put(QStringLiteral("TWO/C.TXT"));
        // Each target is resolved from the link's folder: BACK in ONE leads to the root, SELF in
        // SUB to SUB, LOOP to the root and SIDE to TWO. The first three hold the link itself; TWO
        // does not hold SIDE.
        for (const auto &[link, target] : {std::pair{"ONE/BACK", ".."}, std::pair{"ONE/SUB/SELF", "."},
                                           std::pair{"LOOP", "."}, std::pair{"ONE/SUB/SIDE", "../../TWO"}}) {
            QVERIFY(QFile::link(QLatin1String(target), m_floppy + u'/' + QLatin1String(link)));
        }
        m_messages.expect(MessageBox::Ok);
        QVERIFY(logDisk({false, false, true}));
        // C.TXT is recorded twice, under TWO and under SIDE. A folder reached a second time is no
        // loop as long as it is not one of those the walk is currently inside.
        QCOMPARE(fullNames(), QStringList({"A:\\TWO\\C.TXT", "A:\\ONE\\SUB\\SIDE\\C.TXT", "A:\\ONE\\SUB\\B.TXT",
                                           "A:\\ONE\\A.TXT", "A:\\ROOT.TXT"}));
        // SUB is walked before BACK because folders go last to first, and ONE is finished before
        // LOOP, which gives the order of the three lines.
        QCOMPARE(
            m_messages.shown(),
            QList{skippedMessage(QStringLiteral("A:\\ONE\\SUB\\SELF\\: Leads back to A:\\ONE\\SUB\\, which holds it\n"
                                                "A:\\ONE\\BACK\\: Leads back to A:\\, which holds it\n"
                                                "A:\\LOOP\\: Leads back to A:\\, which holds it"),
                                 false)});
    }

    // A folder below the first level that cannot be listed keeps its rows and those of the
    // folders inside it; rows of files gone elsewhere are not kept. A diskette taken out down
    // there names the folder being read.
    void allLevels_unreadableDeepFolder()
    {
        put(QStringLiteral("ONE/SUB/B.TXT"));
        put(QStringLiteral("ONE/SUB/DEEP/C.TXT"));
        put(QStringLiteral("ONE/SUBWAY/D.TXT")); // begins like the folder, is another
        put(QStringLiteral("ONE/GONE.TXT"));
        QVERIFY(logDisk({false, false, true}));
        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/ONE/GONE.TXT")));
        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/ONE/SUBWAY/D.TXT")));
        const QString floppy = m_floppy;
        m_drives.drive(1).openMedium = [floppy]() -> std::unique_ptr<Medium> {
            // The failure is set on ONE/SUB, so DEEP inside it is not reached either. Its rows can
            // be kept only by their path, and that comparison must not take in SUBWAY, which
            // merely starts with the same letters.
            return std::make_unique<FailingFolder>(floppy, QStringLiteral("ONE/SUB"));
        };
        markForUpdate();
        m_messages.expect(MessageBox::Ok);
        QVERIFY(logDisk({false, true, true}));
        QStringList kept;
        // Picks the rows by their flag: GONE.TXT and SUBWAY's D.TXT were removed, so they must not
        // be among those marked as found.
        for (const FileRecord &file : rows()) {
            if (file.FoundOnUpdate) {
                kept.append(file.FilePath + file.FileName);
            }
        }
        QCOMPARE(kept, QStringList({"A:\\ONE\\SUB\\DEEP\\C.TXT", "A:\\ONE\\SUB\\B.TXT"}));
        // The blank lines on both sides are part of the check: SUB is the single entry named, with
        // no line of its own for DEEP.
        QVERIFY(m_messages.shown().value(0).text.contains(QLatin1String("\n\nA:\\ONE\\SUB\\: Input/output error\n\n")));

        m_drives.drive(1).openMedium = [floppy]() -> std::unique_ptr<Medium> {
            return FailingFolder::takenOutAt(floppy, QStringLiteral("ONE/SUB"));
        };
        m_messages.expect(MessageBox::Ok);
        QVERIFY(!logDisk({false, true, true}));
        // The box still holds the message of the run before at index 0, so this run's is at index
        // 1. If it were missing, value() would give an empty one and the comparison would fail
        // rather than read past the end.
        QCOMPARE(m_messages.shown().value(1).text,
                 QStringLiteral("The diskette could no longer be read while A:\\ONE\\SUB\\ was being read:\n"
                                "Input/output error\n\nNothing was changed in the catalog."));
    }

    void manyUnreadableEntries_areCountedAfterTheFirst15()
    {
        put(QStringLiteral("ROOT.TXT"));
        for (int i = 1; i <= 17; ++i) {
            const QString name = QStringLiteral("LOOP%1").arg(i, 2, 10, QLatin1Char('0'));
            // A link whose target is its own name, so each of the 17 fails to be read. The
            // two-digit numbers keep them in order, LOOP02 before LOOP10.
            QVERIFY(QFile::link(name, m_floppy + u'/' + name));
        }
        m_messages.expect(MessageBox::Ok);
        QVERIFY(logDisk());
        QCOMPARE(fullNames(), QStringList{"A:\\ROOT.TXT"});
        const QStringList lines = m_messages.shown().value(0).text.split(u'\n');
        // The heading and a blank line, 15 named entries, the line with the rest, then a blank
        // line and the closing sentence: 20 lines. The names therefore take the indexes 2 to 16,
        // and 17 - 15 leaves the "and 2 more" at index 17.
        QCOMPARE(lines.size(), 2 + 15 + 1 + 2);
        QVERIFY(lines.at(2).startsWith(QLatin1String("A:\\LOOP01: ")));
        QVERIFY(lines.at(16).startsWith(QLatin1String("A:\\LOOP15: ")));
        QCOMPARE(lines.at(17), QStringLiteral("and 2 more"));
        QCOMPARE(lines.last(), QStringLiteral("Everything else was recorded."));
    }
};

QTEST_GUILESS_MAIN(TestLogDiskFiles)
#include "tst_logdiskfiles.moc"
