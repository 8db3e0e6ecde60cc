#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/statements.h"
#include "logging/diskupdate.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "support/loggingtest.h"
#include "support/scripteddrives.h"
#include "support/scriptedmessagebox.h"
#include "support/zipfixture.h"

#include <QTemporaryDir>
#include <QTest>

// A diskette listed in another letter case than it was logged in (a FAT diskette mounted with
// other options): its rows, FileIDs, notes and archive comments stay, and the rows take the case
// listed now. The temporary folder is case-sensitive, so it also holds names that differ only in
// case, as a case-sensitive medium does.
class TestNameCase final : public LoggingTest
{
    Q_OBJECT

private:
    qint64 m_disk = 0;

    // The diskette holds exactly these files ("GAMES/DOOM.ZIP"), the archives among them with the
    // entry given.
    void layOut(const QStringList &paths, const char *entry = "README.TXT")
    {
        QVERIFY(QDir(m_floppy).removeRecursively());
        QVERIFY(QDir().mkpath(m_floppy));
        for (const QString &path : paths) {
            const QByteArray bytes = path.endsWith(QLatin1String("zip"), Qt::CaseInsensitive)
                                         ? craftZip({{entry, "entry", 0}})
                                         : path.toUtf8();
            writeMediumFile(m_floppy + QLatin1Char('/') + path, bytes);
        }
    } // Logs the diskette, its archives' entries too, as the add command does.
    void add()
    {
        LoggingContext adding = context();
        QVERIFY(LogDiskFiles(adding, m_disk, {true, false}));
    }
    void update()
    {
        LoggingContext updating = context();
        QCOMPARE(applyUpdate(updating, m_disk, false), UpdateOutcome::Updated);
    }
    QList<FileRecord> rows() const { return m_catalog->files(m_disk, FileOrder::Natural); }
    // "GAMES/DOOM.ZIP" for the row of A:\GAMES\DOOM.ZIP.
    static QString pathOf(const FileRecord &row)
    {
        return QString(row.FilePath.mid(3) + row.FileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    // Gives every row the note "<its path>", and returns the rows' FileIDs by those paths.
    QHash<QString, qint64> noteEveryRow()
    {
        QHash<QString, qint64> ids;
        for (const FileRecord &row : rows()) {
            m_catalog->setFileDescription(row.FileID, pathOf(row));
            ids.insert(pathOf(row), row.FileID);
        }
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        const QString name = testCaseName();
        m_floppy = m_dir.filePath(name);
        m_catalog = Catalog::create(m_dir.filePath(name + QStringLiteral(".mdb")));
        m_disk = m_catalog->addDisk({0, QStringLiteral("logged"), {}, {}, 0, {}});
        m_drives = ScriptedDrives();
        m_drives.insert(1, m_floppy);
        m_messages = ScriptedMessageBox();
    }

    void cleanup()
    {
        QVERIFY(m_messages.shown().isEmpty());
        m_catalog.reset();
    }

    void update_findsRowsListedInAnotherCase_data()
    {
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QStringList>("listed");
        // The disk's rows after the update, in FileID order: the path now, and the path the row
        // was logged with, whose note and FileID it kept; a new row has neither.
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("names in lower case")
            << QStringList{"README.TXT", "GAMES/DOOM.EXE"} << QStringList{"readme.txt", "GAMES/doom.exe"}
            << QStringList{"GAMES/doom.exe <- GAMES/DOOM.EXE", "readme.txt <- README.TXT"};
        QTest::newRow("folder in lower case")
            << QStringList{"GAMES/DOOM.EXE", "GAMES/README.TXT", "ROOT.TXT"}
            << QStringList{"games/DOOM.EXE", "games/readme.txt", "ROOT.TXT", "games/NEW.TXT"}
            << QStringList{"games/DOOM.EXE <- GAMES/DOOM.EXE", "games/readme.txt <- GAMES/README.TXT",
                           "ROOT.TXT <- ROOT.TXT", "games/NEW.TXT"};
        // Every letter ignores case, not only A to Z: the Greek final sigma folds as the other two.
        QTest::newRow("letters beyond ASCII")
            << QStringList{"ÉTÉ/À.TXT", "É.TXT", "ΟΔΟΣ.TXT"} << QStringList{"été/à.txt", "é.txt", "οδος.txt"}
            << QStringList{"été/à.txt <- ÉTÉ/À.TXT", "é.txt <- É.TXT", "οδος.txt <- ΟΔΟΣ.TXT"};
        // A case-sensitive medium: each name is its own row's.
        QTest::newRow("case twins both listed")
            << QStringList{"readme.txt", "README.TXT"} << QStringList{"readme.txt", "README.TXT"}
            << QStringList{"README.TXT <- README.TXT", "readme.txt <- readme.txt"};
        QTest::newRow("one of two case twins listed")
            << QStringList{"readme.txt", "README.TXT"} << QStringList{"readme.txt"}
            << QStringList{"readme.txt <- readme.txt"};
        // Of several rows in other cases, the first added (README.TXT: upper case lists first).
        QTest::newRow("two case twins, a third case listed")
            << QStringList{"readme.txt", "README.TXT"} << QStringList{"ReadMe.txt"}
            << QStringList{"ReadMe.txt <- README.TXT"};
        QTest::newRow("a new case twin beside its row")
            << QStringList{"readme.txt"} << QStringList{"README.TXT", "readme.txt"}
            << QStringList{"readme.txt <- readme.txt", "README.TXT"};
        // Of several names in other cases, the first listed takes the row.
        QTest::newRow("two other cases of one row")
            << QStringList{"readme.txt"} << QStringList{"ReadMe.txt", "README.TXT"}
            << QStringList{"README.TXT <- readme.txt", "ReadMe.txt"};
        // The walk visits games before GAMES.
        QTest::newRow("folder twins both listed")
            << QStringList{"GAMES/A.TXT", "games/A.TXT"} << QStringList{"GAMES/A.TXT", "games/A.TXT"}
            << QStringList{"games/A.TXT <- games/A.TXT", "GAMES/A.TXT <- GAMES/A.TXT"};
        // The new games is visited first, and must not take the rows of GAMES, listed too.
        QTest::newRow("a new folder twin beside its folder")
            << QStringList{"GAMES/A.TXT"} << QStringList{"GAMES/A.TXT", "games/A.TXT"}
            << QStringList{"GAMES/A.TXT <- GAMES/A.TXT", "games/A.TXT"};
        QTest::newRow("folder twins become one folder")
            << QStringList{"GAMES/A.TXT", "games/B.TXT"} << QStringList{"games/A.TXT", "games/B.TXT"}
            << QStringList{"games/B.TXT <- games/B.TXT", "games/A.TXT <- GAMES/A.TXT"};
        // games, visited first, takes the row of Games; GAMES, visited next, finds it gone from there.
        QTest::newRow("folder twins listed, logged in a third case")
            << QStringList{"Games/A.TXT"} << QStringList{"GAMES/A.TXT", "games/A.TXT"}
            << QStringList{"games/A.TXT <- Games/A.TXT", "GAMES/A.TXT"};
        QTest::newRow("folder twins, a third case listed")
            << QStringList{"GAMES/A.TXT", "games/A.TXT"} << QStringList{"Games/a.txt"}
            << QStringList{"Games/a.txt <- games/A.TXT"};
    }

    void update_findsRowsListedInAnotherCase()
    {
        QFETCH(QStringList, logged);
        QFETCH(QStringList, listed);
        layOut(logged);
        add();
        const QHash<QString, qint64> ids = noteEveryRow();
        layOut(listed);

        update();
        QStringList found;
        for (const FileRecord &row : rows()) {
            QVERIFY(row.FoundOnUpdate);
            if (row.FileDesc.isEmpty()) {
                found.append(pathOf(row));
            } else {
                found.append(pathOf(row) + QStringLiteral(" <- ") + row.FileDesc);
                QCOMPARE(row.FileID, ids.value(row.FileDesc));
            }
        }
        QTEST(found, "rows");
    }

    void caseFlippingBackAndForth_losesNothing()
    {
        const QStringList upper{"GAMES/DOOM.ZIP", "GAMES/README.TXT", "É.TXT"};
        const QStringList lower{"games/doom.zip", "games/readme.txt", "é.txt"};
        layOut(upper);
        add();
        noteEveryRow();
        const QList<FileRecord> logged = rows();
        const qint64 archive = logged.constFirst().FileID;
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE ZipInfo SET ItemComments = 'kept' WHERE FileID = ?"),
                               {archive});
        const QList<ZipEntryRecord> entries = ZipEntryRows(*m_catalog).ofArchive(archive);
        QCOMPARE(entries.size(), 1);

        for (int round = 1; round <= 4; ++round) {
            const bool lowerNow = round % 2 == 1;
            // The archive is read again under its name listed now, its entry in that case too.
            layOut(lowerNow ? lower : upper, lowerNow ? "readme.txt" : "README.TXT");
            update();
            const QList<FileRecord> now = rows();
            QCOMPARE(now.size(), logged.size());
            for (qsizetype i = 0; i < now.size(); ++i) {
                QCOMPARE(now[i].FileID, logged[i].FileID);
                QCOMPARE(now[i].FileDesc, logged[i].FileDesc);
                QCOMPARE(pathOf(now[i]), (lowerNow ? lower : upper)[i]);
            }
            QVERIFY(now.constFirst().ZipInfo);
            const QList<ZipEntryRecord> entriesNow = ZipEntryRows(*m_catalog).ofArchive(archive);
            QCOMPARE(entriesNow.size(), 1);
            QCOMPARE(entriesNow[0].ItemID, entries[0].ItemID);
            QCOMPARE(entriesNow[0].ItemFileName, QStringLiteral("readme.txt"));
            QCOMPARE(entriesNow[0].ItemComments, QStringLiteral("kept"));
        }
    }
};

QTEST_GUILESS_MAIN(TestNameCase)
#include "tst_namecase.moc"
