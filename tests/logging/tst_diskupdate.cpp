/*
 * Runs the listing and the writing half of a disk update against a catalog file and a folder that
 * plays the diskette, then checks the lists, rows, messages and report they leave. init gives each
 * test its own folder, catalog and scripted drive, and most tests then call logAndChange to get a
 * logged disk that no longer matches its diskette. A test that expects a message box queues the
 * answer before the call that shows it. The confirmMarks tests need none of this and work on lists
 * of names alone.
 */
#include "catalog/catalog.h"
#include "catalog/statements.h"
#include "logging/diskupdate.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "platform/medium.h"
#include "support/catalogfixtures.h"
#include "support/loggingtest.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A medium that counts the folders listed on it.
class CountingMedium final : public Medium
{
public:
    // Takes over the medium it wraps but only refers to the counter, so the counter has to outlive
    // every medium made with it.
    CountingMedium(std::unique_ptr<Medium> medium, int &listings)
        : m_medium(std::move(medium))
        , m_listings(listings)
    {}

    QList<MediumEntry> list(const QString &folder) override
    {
        // Counted before the call is passed on, so a folder that fails to list counts too. Opening
        // a file or asking for a folder's identity leaves the count alone, which lets a test tell
        // walking the diskette from reading an archive on it.
        ++m_listings;
        return m_medium->list(folder);
    }
    std::unique_ptr<QIODevice> open(const QString &path) override { return m_medium->open(path); }
    QByteArray folderIdentity(const QString &folder) override { return m_medium->folderIdentity(folder); }

private:
    std::unique_ptr<Medium> m_medium;
    // A reference, because the drive's openMedium makes a new medium at each call: all of them add
    // to one total, which stays readable after they are gone.
    int &m_listings;
};

} // namespace

// The update's two steps without a window: what prepareUpdate lists, and what applyUpdate comes
// to, on a real catalog and a diskette that is a folder.
class TestDiskUpdate final : public LoggingTest
{
    Q_OBJECT

private:
    qint64 m_disk = 0;

    // The path is relative to the diskette's root, with forward slashes. The time is always given,
    // because a file written at the current time would look changed to the next update.
    void put(const QString &path, const QByteArray &bytes, const QDateTime &modified)
    {
        writeMediumFile(m_floppy + QLatin1Char('/') + path, bytes, modified);
    }
    QStringList paths() const
    {
        QStringList found;
        for (const FileRecord &file : m_catalog->files(m_disk, FileOrder::Natural)) {
            found.append(file.FilePath + file.FileName);
        }
        // Sorted by full path, so that the expected lists can be written alphabetically whatever
        // order the catalog returns.
        found.sort();
        return found;
    }

    // Logs a diskette, then changes it: one file grows, one keeps its size under a new time stamp,
    // one goes, one comes, and one name is found in a second folder.
    void logAndChange()
    {
        // One fixed time for everything logged, so that a file differs later only where a test
        // changes it on purpose.
        const QDateTime logged(QDate(1995, 6, 1), QTime(12, 0));
        put(QStringLiteral("KEEP.TXT"), "same", logged);
        put(QStringLiteral("GROW.TXT"), "small", logged);
        put(QStringLiteral("TOUCH.TXT"), "four", logged);
        put(QStringLiteral("OLD/GONE.TXT"), "gone", logged);
        LoggingContext adding = context();
        QVERIFY(LogDiskFiles(adding, m_disk, {false, false}));

        // The time stays and the size goes from 5 to 17 bytes, so only the size gives this change
        // away. TOUCH.TXT below is the reverse: the same four bytes, dated a day later.
        put(QStringLiteral("GROW.TXT"), "grown a good deal", logged);
        put(QStringLiteral("TOUCH.TXT"), "four", logged.addDays(1));
        // Only the file goes. The empty OLD folder stays on the diskette and is still listed in a
        // walk.
        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/OLD/GONE.TXT")));
        put(QStringLiteral("NEW/KEEP.TXT"), "again", logged);
        put(QStringLiteral("ADDED.TXT"), "new", logged);
    }

private Q_SLOTS:
    void init()
    {
        const QString name = testCaseName();
        m_floppy = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(m_floppy));
        m_catalog = Catalog::create(m_dir.filePath(name + QStringLiteral(".mdb")));
        // The disk starts with 10 as its available space while the drive below reports 999, so the
        // value found after an update tells whether the space was measured.
        m_disk = m_catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 10, {}});
        // Drives and messages are replaced, not just added to, so an openMedium or an expected
        // answer set by one test cannot reach the next.
        m_drives = ScriptedDrives();
        m_drives.insert(1, m_floppy, 999);
        m_messages = ScriptedMessageBox();
    }

    // Runs after a failed test as well, so the catalog is let go before init creates the next one.
    void cleanup() { m_catalog.reset(); }

    void prepare_listsBothSidesAndTheChangedFilesAndWritesNothing()
    {
        logAndChange();
        const QStringList before = dumpRows(*m_catalog);
        LoggingContext updating = context();
        const std::optional<ConfirmListNames> names = prepareUpdate(updating, m_disk);
        QVERIFY(names);
        QCOMPARE(names->current, QStringList({"GONE.TXT", "GROW.TXT", "KEEP.TXT", "TOUCH.TXT"}));
        // These are bare names in folder order, with NEW's KEEP.TXT ahead of the root's four
        // files. The folder is lost here, which is why the changed files are listed by full path
        // instead.
        QCOMPARE(names->updated, QStringList({"KEEP.TXT", "ADDED.TXT", "GROW.TXT", "KEEP.TXT", "TOUCH.TXT"}));
        // Only a row in the same folder under the same name is compared; A:\NEW\KEEP.TXT is new.
        QCOMPARE(names->changed, QStringList({"A:\\GROW.TXT", "A:\\TOUCH.TXT"}));
        QCOMPARE(dumpRows(*m_catalog), before);
        QVERIFY(m_messages.shown().isEmpty());

        // Names are paired off one for one without their folders: GONE.TXT finds no partner on the
        // diskette, and ADDED.TXT none in the catalog.
        const UpdateDifferences differences = updateDifferences(*names);
        // KEEP.TXT twice on the diskette and once in the catalog: the second one met is added.
        QCOMPARE(differences.added, QStringList({"ADDED.TXT", "KEEP.TXT"}));
        QCOMPARE(differences.removed, QStringList({"GONE.TXT"}));
        QCOMPARE(differences.changed, names->changed);
    }

    void prepare_withNoDisketteListsTheCatalogAlone()
    {
        logAndChange();
        // A default drive holds no diskette, so the listing shows one message and still returns a
        // value, with an empty diskette side.
        m_drives.drive(1) = ScriptedDrives::Drive();
        m_messages.expect(MessageBox::Ok);
        LoggingContext updating = context();
        const std::optional<ConfirmListNames> names = prepareUpdate(updating, m_disk);
        QVERIFY(names);
        QCOMPARE(names->current.size(), 4);
        QVERIFY(names->updated.isEmpty());
        QVERIFY(names->changed.isEmpty());
        QCOMPARE(m_messages.shown().constFirst().text, QStringLiteral("No diskette in drives!"));
        // With nothing read, all four catalog names count as removed.
        QCOMPARE(updateDifferences(*names).removed, names->current);
    }

    // Once the rows are in line with the diskette, another update leaves the catalog file as it
    // is: the engine's count of the file's changes (in its header) stays, the search index's
    // triggers with it, and a file added afterwards is found by the search index again.
    void apply_ofAnUnchangedDisketteWritesNothing()
    {
        logAndChange();
        LoggingContext updating = context();
        // The first update brings the rows in line with the diskette; what follows is measured
        // from here.
        QCOMPARE(applyUpdate(updating, m_disk, false), UpdateOutcome::Updated);
        // Bytes 24 to 27 of an SQLite file hold its change counter, so reading 28 bytes and
        // dropping the first 24 leaves those four. The result is empty if the file cannot be
        // opened.
        const auto changeCounter = [this] {
            QFile file(m_catalog->path());
            return file.open(QIODevice::ReadOnly) ? file.read(28).mid(24) : QByteArray();
        };
        const QByteArray counter = changeCounter();
        // Without this check two failed reads would compare as equal and the test would pass for
        // nothing. The count of triggers below guards the failed query in the same way.
        QCOMPARE(counter.size(), 4);
        const QStringList rows = dumpRows(*m_catalog);
        const auto triggers = [this] {
            QSqlQuery query(m_catalog->database());
            QStringList names;
            if (query.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"))) {
                while (query.next()) {
                    names.append(query.value(0).toString());
                }
            }
            return names;
        };
        const QStringList schema = triggers();
        QCOMPARE(schema.size(), 8);

        QVERIFY(prepareUpdate(updating, m_disk));
        QCOMPARE(applyUpdate(updating, m_disk, false), UpdateOutcome::Updated);
        QCOMPARE(changeCounter(), counter);
        QCOMPARE(dumpRows(*m_catalog), rows);
        QCOMPARE(triggers(), schema);

        // A real change after the idle update: it shows that the counter does move on a write, and
        // that the triggers still feed the search index.
        put(QStringLiteral("LATE.TXT"), "late", QDateTime(QDate(1996, 1, 1), QTime(9, 0)));
        QCOMPARE(applyUpdate(updating, m_disk, false), UpdateOutcome::Updated);
        QVERIFY(changeCounter() != counter);
        // LAT is only the start of LATE, so the index has to match part of a name, and no other
        // file on the diskette contains it.
        QCOMPARE(CatalogStatements::number(*m_catalog, QStringLiteral("SELECT count(*) FROM SearchFileNames WHERE "
                                                                      "SearchFileNames MATCH 'LAT'")),
                 1);
    }

    // Given the lists the first step read, the second step lists no folder of the diskette again:
    // it writes what the user confirmed, and still reads the archives from the diskette.
    void apply_ofTheConfirmedLists_walksTheDisketteOnce()
    {
        logAndChange();
        put(QStringLiteral("NEW/PACK.ZIP"), craftZip({{"ENTRY.TXT", "entry", 0}}),
            QDateTime(QDate(1995, 6, 1), QTime(12, 0)));
        int listings = 0;
        // The original factory is copied out first, because the new one calls it and is stored in
        // its place.
        const auto counted = m_drives.drive(1).openMedium;
        m_drives.drive(1).openMedium = [&listings, counted] {
            return std::make_unique<CountingMedium>(counted(), listings);
        };
        LoggingContext confirming = context();
        const std::optional<ConfirmListNames> names = prepareUpdate(confirming, m_disk);
        QVERIFY(names);
        // Kept apart because listings goes on counting through the updates below.
        const int walked = listings;
        QCOMPARE(walked, 3); // the root, NEW and OLD
        // Written after the lists were read: not among what the user confirmed.
        put(QStringLiteral("LATE.TXT"), "late", QDateTime(QDate(1996, 1, 1), QTime(9, 0)));

        LoggingContext updating = context();
        UpdateReport report;
        QCOMPARE(applyUpdate(updating, m_disk, true, true, &report, &*names), UpdateOutcome::Updated);
        // Three listings become four. PACK.ZIP is read through open, which is not counted.
        QCOMPARE(listings, walked + 1); // the root, to see the diskette is still there
        QCOMPARE(paths(), QStringList({"A:\\ADDED.TXT", "A:\\GROW.TXT", "A:\\KEEP.TXT", "A:\\NEW\\KEEP.TXT",
                                       "A:\\NEW\\PACK.ZIP", "A:\\TOUCH.TXT"}));
        QCOMPARE(report.files.removed, QStringList{"A:\\OLD\\GONE.TXT"});
        QCOMPARE(report.files.changed, names->changed);
        // The archive holds ENTRY.TXT, but the report gives entry names in lower case after the
        // archive's own path.
        QCOMPARE(report.entries.added, QStringList{"A:\\NEW\\PACK.ZIP: entry.txt"});

        // Without them the diskette is walked again, and the late file found.
        LoggingContext again = context();
        QCOMPARE(applyUpdate(again, m_disk, false), UpdateOutcome::Updated);
        QVERIFY(listings > walked);
        QVERIFY(paths().contains(QStringLiteral("A:\\LATE.TXT")));
    }

    // The report counts and lists the files and the archive entries the update added, removed and
    // changed; an update undone reports nothing.
    void apply_reportsWhatChanged()
    {
        const QDateTime logged(QDate(1995, 6, 1), QTime(12, 0));
        put(QStringLiteral("KEEP.TXT"), "same", logged);
        put(QStringLiteral("GROW.TXT"), "small", logged);
        put(QStringLiteral("OLD/GONE.TXT"), "gone", logged);
        put(QStringLiteral("GAMES.ZIP"), craftZip({{"A.EXE", "a", 0}, {"B.DAT", "b", 0}, {"C.TXT", "c", 0}}), logged);
        LoggingContext adding = context();
        QVERIFY(LogDiskFiles(adding, m_disk, {true, false}));

        put(QStringLiteral("GROW.TXT"), "grown a good deal", logged);
        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/OLD/GONE.TXT")));
        put(QStringLiteral("ADDED.TXT"), "new", logged);
        // Set against the first archive, A.EXE is the same, B.DAT is longer, C.TXT is gone and
        // D.TXT is new, so each kind of entry difference occurs once.
        put(QStringLiteral("GAMES.ZIP"),
            craftZip({{"A.EXE", "a", 0}, {"B.DAT", "b, longer", 0}, {"D.TXT", "d", 0, dosDate(1999, 1, 2)}}),
            logged.addDays(1));

        UpdateReport report;
        LoggingContext updating = context();
        QCOMPARE(int(applyUpdate(updating, m_disk, false, false, &report)), int(UpdateOutcome::Updated));
        QCOMPARE(report.files.added, QStringList({"A:\\ADDED.TXT"}));
        QCOMPARE(report.files.removed, QStringList({"A:\\OLD\\GONE.TXT"}));
        // The archive counts as a changed file in its own right, besides the differences among its
        // entries.
        QCOMPARE(report.files.changed, QStringList({"A:\\GAMES.ZIP", "A:\\GROW.TXT"}));
        QCOMPARE(report.files.unchanged, 1);
        QCOMPARE(report.entries.added, QStringList({"A:\\GAMES.ZIP: d.txt"}));
        QCOMPARE(report.entries.removed, QStringList({"A:\\GAMES.ZIP: c.txt"}));
        QCOMPARE(report.entries.changed, QStringList({"A:\\GAMES.ZIP: b.dat"}));
        QCOMPARE(report.entries.unchanged, 1);
        QCOMPARE(updateReportLines(report, QStringLiteral("Games")),
                 QStringList({"Update of \"Games\"",
                              "Files: 1 added, 1 removed, 2 changed, 1 unchanged",
                              "Archive entries: 1 added, 1 removed, 1 changed, 1 unchanged",
                              "",
                              "Added files:",
                              "  A:\\ADDED.TXT",
                              "",
                              "Removed files:",
                              "  A:\\OLD\\GONE.TXT",
                              "",
                              "Changed files:",
                              "  A:\\GAMES.ZIP",
                              "  A:\\GROW.TXT",
                              "",
                              "Added archive entries:",
                              "  A:\\GAMES.ZIP: d.txt",
                              "",
                              "Removed archive entries:",
                              "  A:\\GAMES.ZIP: c.txt",
                              "",
                              "Changed archive entries:",
                              "  A:\\GAMES.ZIP: b.dat"}));

        // Read again unchanged: nothing but what stayed, and no Files row marked or rewritten for it (the
        // archive, read again, only flags its row again).
        CatalogStatements::run(*m_catalog, QStringLiteral("CREATE TEMP TABLE Written (FileID INTEGER)"));
        // Temporary objects belong to the connection and stay out of the catalog file. SQLite
        // fires an UPDATE OF trigger when a listed column is assigned, even with its old value, so
        // a needless rewrite of a row would be recorded too.
        CatalogStatements::run(
            *m_catalog, QStringLiteral("CREATE TEMP TRIGGER FilesWritten AFTER UPDATE OF FilePath, FileName, FileSize, "
                                       "TimeStamp, FoundOnUpdate ON main.Files BEGIN "
                                       "INSERT INTO Written VALUES (old.FileID); END"));
        UpdateReport again;
        QCOMPARE(int(applyUpdate(updating, m_disk, false, false, &again)), int(UpdateOutcome::Updated));
        QCOMPARE(CatalogStatements::number(*m_catalog, QStringLiteral("SELECT count(*) FROM Written")), qint64(0));
        QVERIFY(again.files.added.isEmpty() && again.files.removed.isEmpty() && again.files.changed.isEmpty());
        // KEEP.TXT, GROW.TXT, ADDED.TXT and GAMES.ZIP; the three entries are A.EXE, B.DAT and
        // D.TXT.
        QCOMPARE(again.files.unchanged, 4);
        QCOMPARE(again.entries.unchanged, 3);
        // With every list empty only the title and the two lines of counts remain, as each list
        // brings its own blank line and heading.
        QCOMPARE(updateReportLines(again, QStringLiteral("Games")).size(), 3);

        // With the folder gone the update is undone, and the files it could not see must not be
        // reported as removed.
        QVERIFY(QDir(m_floppy).removeRecursively());
        m_messages.expect(MessageBox::Ok);
        UpdateReport undone;
        QCOMPARE(int(applyUpdate(updating, m_disk, false, false, &undone)), int(UpdateOutcome::Undone));
        QCOMPARE(undone.files.unchanged, 0);
        QVERIFY(undone.files.removed.isEmpty());
    }

    // The removed column holds positions in current, and the added column positions in updated. In
    // the first row B is at 1 in current and D at 2 in updated, while A and C pair off.
    void confirmMarks_data()
    {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QList<qsizetype>>("removed");
        QTest::addColumn<QList<qsizetype>>("added");
        QTest::addColumn<QString>("counts");
        QTest::newRow("one each") << QStringList{"A", "B", "C"} << QStringList{"A", "C", "D"} << QStringList{}
                                  << QList<qsizetype>{1} << QList<qsizetype>{2}
                                  << "1 added, 1 removed, 0 changed, 2 unchanged";
        // The B at position 0 pairs with the catalog's B, so the one at position 2 is added. Two
        // names pair off and one of them is changed, which leaves 1 unchanged.
        QTest::newRow("a name twice on the diskette")
            << QStringList{"A", "B"} << QStringList{"B", "A", "B"} << QStringList{"A:\\B"} << QList<qsizetype>{}
            << QList<qsizetype>{2} << "1 added, 0 removed, 1 changed, 1 unchanged";
        QTest::newRow("nothing read") << QStringList{"A", "B"} << QStringList{} << QStringList{}
                                      << QList<qsizetype>{0, 1} << QList<qsizetype>{}
                                      << "0 added, 2 removed, 0 changed, 0 unchanged";
    }

    void confirmMarks()
    {
        QFETCH(QStringList, current);
        QFETCH(QStringList, updated);
        QFETCH(QStringList, changed);
        const ConfirmListMarks marks = confirmListMarks({current, updated, changed, {}});
        QTEST(marks.removed, "removed");
        QTEST(marks.added, "added");
        QTEST(marks.counts, "counts");
    }

    // One difference among many names is counted, with the thousands separated.
    void confirmMarks_ofManyNames()
    {
        QStringList current;
        for (int name = 0; name < 20000; ++name) {
            current.append(QStringLiteral("F%1.TXT").arg(name));
        }
        QStringList updated = current;
        // F7000.TXT loses its partner and NEW.TXT has none, both at position 7000, and the other
        // 19,999 names still pair off. The names run by number, not alphabetically (F2.TXT before
        // F10.TXT), and the positions refer to the lists as given.
        updated[7000] = QStringLiteral("NEW.TXT");
        const ConfirmListMarks marks = confirmListMarks({current, updated, {}, {}});
        QCOMPARE(marks.removed, QList<qsizetype>{7000});
        QCOMPARE(marks.added, QList<qsizetype>{7000});
        QCOMPARE(marks.counts, QStringLiteral("1 added, 1 removed, 0 changed, 19,999 unchanged"));
    }

    void apply_outcomes_data()
    {
        QTest::addColumn<QString>("diskette");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("rowsUpdated");
        QTest::addColumn<qint64>("spaceAvailable");
        QTest::addColumn<QString>("message");
        QTest::newRow("read and measured") << "answers" << int(UpdateOutcome::Updated) << true << qint64(999) << "";
        // The rows are written although the space could not be measured, so the disk keeps the 10
        // from init. In the row below neither rows nor space change.
        QTest::newRow("no answer after the walk") << "stops answering" << int(UpdateOutcome::SpaceNotMeasured) << true
                                                  << qint64(10) << "No diskette in drives!";
        QTest::newRow("taken out before the walk")
            << "gone" << int(UpdateOutcome::Undone) << false << qint64(10) << "Nothing was changed in the catalog.";
    }

    void apply_outcomes()
    {
        QFETCH(QString, diskette);
        QFETCH(int, outcome);
        QFETCH(bool, rowsUpdated);
        QFETCH(QString, message);
        logAndChange();
        const QStringList before = paths();
        if (diskette == QLatin1String("stops answering")) {
            // The drive answers until the walk has opened the diskette.
            m_drives.drive(1).openMedium = [this, open = m_drives.drive(1).openMedium] {
                // Set while the medium is being opened, so the walk still gets a working medium
                // and only the later question about free space fails.
                m_drives.drive(1).freeStatus = Drives::NotReady;
                return open();
            };
        } else if (diskette == QLatin1String("gone")) {
            QVERIFY(QDir(m_floppy).removeRecursively());
        }
        if (!message.isEmpty()) {
            m_messages.expect(MessageBox::Ok);
        }

        LoggingContext updating = context();
        QCOMPARE(int(applyUpdate(updating, m_disk, false)), outcome);
        QCOMPARE(paths(), rowsUpdated ? QStringList({"A:\\ADDED.TXT", "A:\\GROW.TXT", "A:\\KEEP.TXT",
                                                     "A:\\NEW\\KEEP.TXT", "A:\\TOUCH.TXT"})
                                      : before);
        // init adds a single disk, so the first one is the disk updated.
        QTEST(m_catalog->disks(DiskOrder::DiskName).constFirst().SpaceAvailable, "spaceAvailable");
        if (message.isEmpty()) {
            QVERIFY(m_messages.shown().isEmpty());
        } else {
            QCOMPARE(m_messages.shown().size(), 1);
            QVERIFY2(m_messages.shown().constFirst().text.contains(message),
                     qPrintable(m_messages.shown().constFirst().text));
        }
    }
};

// No GUI application is needed, since the message boxes are scripted. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDiskUpdate)
#include "tst_diskupdate.moc"
