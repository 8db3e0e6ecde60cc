#include "catalog/catalog.h"
#include "catalog/files.h"
#include "logging/adddiskflow.h"
#include "logging/diskupdate.h"
#include "logging/loggingcontext.h"
#include "logging/logzipentries.h"
#include "support/catalogfixtures.h"
#include "support/loggingtest.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

namespace {

// One report of the progress, as a line: "folders files entries reading".
QString line(const ProgressCounts &counts)
{
    // The path goes in last, so a percent sign in it can't be taken for a marker still to be
    // filled.
    return QStringLiteral("%1 %2 %3 %4").arg(counts.folders).arg(counts.files).arg(counts.entries).arg(counts.reading);
}

// The progress a signal handler cancels, as voldex-cli's SIGINT handler does.
LoggingProgress *interrupted = nullptr;

void cancelOnSignal(int)
{
    interrupted->requestCancel();
}

// The box that both a cancelled add and a cancelled update end with; text, icon and title are
// compared together.
const ScriptedMessageBox::Shown cancelled{QStringLiteral("Cancelled: nothing was changed."), MessageBox::Information,
                                          QStringLiteral("Voldex")};

} // namespace

// The progress the add and the update report while they read, and their cancel through it.
class TestLoggingProgress final : public LoggingTest
{
    Q_OBJECT

private:
    // The reports since the latest call of context(), oldest first, so a position here is the
    // index that cancelAt counts.
    QStringList m_reports;

    // A context whose progress records every report and cancels at the one of index cancelAt.
    LoggingContext context(qsizetype cancelAt = -1)
    {
        // The callback writes to this same member, so reports of an earlier context are dropped
        // before the new one counts from 0.
        m_reports.clear();
        return {*m_catalog, m_drives, m_messages, [](SoundEvent) {},
                LoggingProgress([this, cancelAt](const ProgressCounts &counts) {
                    // Recorded before the decision, so the refused report is in the list too. With
                    // the default of -1 the comparison never matches, as the index is at least 0
                    // here, and the reading runs to its end.
                    m_reports.append(line(counts));
                    return m_reports.size() - 1 != cancelAt;
                })};
    }

private Q_SLOTS:
    void init()
    {
        // The floppy folder and the .mdb file are both named after the running case.
        const QString name = testCaseName();
        m_floppy = m_dir.filePath(name);
        // The root's file, 120 files in MANY and an archive of 1,200 entries in ZIPS.
        writeMediumFile(m_floppy + QStringLiteral("/README.TXT"), "readme");
        for (int file = 0; file < 120; ++file) {
            // Padded to three digits: F000.TXT to F119.TXT.
            writeMediumFile(m_floppy + QStringLiteral("/MANY/F%1.TXT").arg(file, 3, 10, QLatin1Char('0')), "f");
        }
        QList<CraftedEntry> entries;
        for (int entry = 0; entry < 1200; ++entry) {
            entries.append({QByteArray("E") + QByteArray::number(entry) + ".TXT", "e"});
        }
        writeMediumFile(m_floppy + QStringLiteral("/ZIPS/BIG.ZIP"), craftZip(entries));
        m_catalog = Catalog::create(m_dir.filePath(name + QStringLiteral(".mdb")));
        // Fresh drives and boxes, so no answer or shown box of an earlier case is counted in this
        // one. Drive 1 is what the paths show as A:.
        m_drives = ScriptedDrives();
        m_drives.insert(1, m_floppy);
        m_messages = ScriptedMessageBox();
    }

    // A box that a test expected but that did not come fails the case here.
    void cleanup() { QVERIFY(m_messages.allAnswered()); }

    void add_reportsEachFolderArchiveAndBatch()
    {
        LoggingContext logging = context();
        QVERIFY(addDiskToCatalog(logging, QStringLiteral("counted"), true));
        // The folders of the root from the last to the first, then the root; the counts go on
        // growing across them. Each 64 KiB read of the archive reports too: the search for its
        // FILE_ID.DIZ reads all its 1,200 headers, its listing its directory.
        QCOMPARE(m_reports, QStringList({
                                "1 0 0 A:\\ZIPS\\",
                                "1 1 0 A:\\ZIPS\\",
                                "1 1 0 A:\\ZIPS\\",
                                "1 1 0 A:\\ZIPS\\",
                                "1 1 0 A:\\ZIPS\\BIG.ZIP",
                                "1 1 0 A:\\ZIPS\\BIG.ZIP",
                                "1 1 500 A:\\ZIPS\\BIG.ZIP",
                                "1 1 1000 A:\\ZIPS\\BIG.ZIP",
                                "2 1 1200 A:\\MANY\\",
                                "2 50 1200 A:\\MANY\\",
                                "2 100 1200 A:\\MANY\\",
                                "3 121 1200 A:\\",
                            }));
        QCOMPARE(line(logging.progress.counts()), QStringLiteral("3 122 1200 A:\\"));
        QCOMPARE(progressText(logging.progress.counts()),
                 QStringLiteral("3 folders, 122 files, 1,200 archive entries read"));
        QVERIFY(m_messages.shown().isEmpty());
    }

    void add_cancelUndoesItWhole_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("at the first folder") << 0;
        QTest::newRow("in a read of the FILE_ID.DIZ search") << 2;
        QTest::newRow("in a read of the archive's listing") << 5;
        QTest::newRow("among an archive's entries") << 6;
        QTest::newRow("in a batch of files") << 9;
        QTest::newRow("at the root, the last folder") << 11;
    }

    void add_cancelUndoesItWhole()
    {
        QFETCH(int, cancelAt);
        // A disk already there makes the rows before the add more than an empty dump, so an undo
        // that took too much would show.
        m_catalog->addDisk({0, QStringLiteral("there before"), {}, {}, 0, {}});
        const QStringList before = dumpRows(*m_catalog);
        m_messages.expect(MessageBox::Ok);
        LoggingContext logging = context(cancelAt);
        QVERIFY(!addDiskToCatalog(logging, QStringLiteral("cancelled"), true));
        // Cancelling at index 5, for example, must leave six reports.
        QCOMPARE(m_reports.size(), cancelAt + 1); // nothing is read after the cancel
        QCOMPARE(dumpRows(*m_catalog), before);
        QCOMPARE(m_messages.shown(), QList<ScriptedMessageBox::Shown>{cancelled});
    }

    void update_cancelUndoesItWhole_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("at the first folder") << 0;
        QTest::newRow("in a read of the FILE_ID.DIZ search") << 2;
        QTest::newRow("in a read of the archive's listing") << 5;
        QTest::newRow("among an archive's entries") << 7;
        QTest::newRow("at the root, the last folder") << 12;
    }

    void update_cancelUndoesItWhole()
    {
        QFETCH(int, cancelAt);
        LoggingContext first = context();
        const std::optional<AddedDisk> added = addDiskToCatalog(first, QStringLiteral("logged"), true);
        QVERIFY(added);
        // The root is read last, so its only file is the last in natural order; the name is
        // checked before the record is used.
        const FileRecord readme = m_catalog->files(added->ID, FileOrder::Natural).constLast();
        QCOMPARE(readme.FileName, QStringLiteral("README.TXT"));
        // Set before the rows are dumped, so the undo has to bring the user's note back as well.
        m_catalog->setFileDescription(readme.FileID, QStringLiteral("a note"));
        // What the update would change: a file gone, a file new, an archive grown.
        QVERIFY(QFile::remove(m_floppy + QStringLiteral("/MANY/F000.TXT")));
        writeMediumFile(m_floppy + QStringLiteral("/NEW.TXT"), "new");
        QList<CraftedEntry> entries;
        for (int entry = 0; entry < 1300; ++entry) {
            entries.append({QByteArray("G") + QByteArray::number(entry) + ".TXT", "g"});
        }
        writeMediumFile(m_floppy + QStringLiteral("/ZIPS/BIG.ZIP"), craftZip(entries));
        const QStringList before = dumpRows(*m_catalog);

        m_messages.expect(MessageBox::Ok);
        // The first step, which only reads, ends as its walk is cancelled.
        LoggingContext listing = context(0);
        QVERIFY(!prepareUpdate(listing, added->ID));
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_messages.shown(), QList<ScriptedMessageBox::Shown>{cancelled});

        m_messages.expect(MessageBox::Ok);
        LoggingContext update = context(cancelAt);
        // The update reads the floppy anew and reports from index 0 again, as context() has
        // emptied the list.
        QCOMPARE(applyUpdate(update, added->ID, true), UpdateOutcome::Undone);
        QCOMPARE(m_reports.size(), cancelAt + 1);
        QCOMPARE(dumpRows(*m_catalog), before);
        // The boxes add up within a test: one from the listing, one from the update.
        QCOMPARE(m_messages.shown(), (QList<ScriptedMessageBox::Shown>{cancelled, cancelled}));
    }

    void zipEntries_cancelLeavesTheArchiveAsItWas()
    {
        LoggingContext first = context();
        const std::optional<AddedDisk> added = addDiskToCatalog(first, QStringLiteral("logged"), true);
        QVERIFY(added);
        // ZIPS is the first folder read, so its archive is the first record.
        const FileRecord archive = m_catalog->files(added->ID, FileOrder::Natural).constFirst();
        QCOMPARE(archive.FileName, QStringLiteral("BIG.ZIP"));
        QList<CraftedEntry> entries;
        for (int entry = 0; entry < 600; ++entry) {
            entries.append({QByteArray("H") + QByteArray::number(entry) + ".TXT", "h"});
        }
        // 600 entries are more than one batch, so the cancel comes while some are still unread.
        writeMediumFile(m_floppy + QStringLiteral("/ZIPS/BIG.ZIP"), craftZip(entries));
        const QStringList before = dumpRows(*m_catalog);

        // The archive alone, as the ZIP details command logs it, cancelled after its first batch
        // of entries was written.
        LoggingProgress progress(
            [](const ProgressCounts &counts) { return counts.entries < LoggingProgress::entriesBatch; });
        // Called directly, the logging lets the exception out, where the add and the update end in
        // a box and a failed result. The rows of the 1,200 old entries must all be back.
        QVERIFY_THROWS_EXCEPTION(LoggingCancelled, LogZipEntries(*m_catalog, m_drives, m_messages, archive.FilePath,
                                                                 archive.FileName, archive.FileID, &progress));
        QCOMPARE(dumpRows(*m_catalog), before);
    }

    // A cancel asked for from another thread or from a signal handler, which only set a flag,
    // stops an archive's listing within the block being read: the compressed TAR, unpacked to
    // list it, is read no further, and the add is undone.
    void add_cancelFromElsewhere_stopsAnArchivesRead_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("another thread") << false;
        QTest::newRow("a signal handler") << true;
    }

    void add_cancelFromElsewhere_stopsAnArchivesRead()
    {
        QFETCH(bool, bySignal);
        QVERIFY(shellIn(m_floppy, QStringLiteral("mkdir TARS && head -c 2097152 /dev/urandom > R.BIN && "
                                                 "tar -czf TARS/BIG.TGZ R.BIN && rm R.BIN")));
        const QStringList before = dumpRows(*m_catalog);
        qsizetype archiveReports = 0;
        LoggingContext logging{*m_catalog, m_drives, m_messages, [](SoundEvent) {},
                               LoggingProgress([&](const ProgressCounts &counts) {
                                   // The first is the archive's beginning, the second its first block.
                                   if (counts.reading.endsWith(QLatin1String("BIG.TGZ")) && ++archiveReports == 2) {
                                       if (bySignal) {
                                           std::raise(SIGUSR1);
                                       } else {
                                           std::thread([&logging] { logging.progress.requestCancel(); }).join();
                                       }
                                   }
                                   return true;
                               })};
        interrupted = &logging.progress;
        const auto previous = std::signal(SIGUSR1, cancelOnSignal);
        m_messages.expect(MessageBox::Ok);
        const bool added = addDiskToCatalog(logging, QStringLiteral("cancelled"), true, false, false).has_value();
        std::signal(SIGUSR1, previous);
        QVERIFY(!added);
        QCOMPARE(archiveReports, 2);
        QCOMPARE(dumpRows(*m_catalog), before);
        QCOMPARE(m_messages.shown(), QList<ScriptedMessageBox::Shown>{cancelled});
    }
};

QTEST_MAIN(TestLoggingProgress)
#include "tst_loggingprogress.moc"
