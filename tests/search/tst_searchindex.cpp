/*
 * Holds the search index to one promise: a search narrowed by the index finds the same rows as a
 * scan of the tables, whoever wrote those rows. Before each test init() creates a small catalog
 * whose names and notes are picked to trip up case folding, wildcards and trigrams. described()
 * turns hits into sorted lines, so that both methods can be compared. The tests change rows
 * through the catalog, by plain statements, in batches and over other connections, and compare
 * again; the later ones also count the index's segments.
 */
#include "catalog/catalogtransaction.h"
#include "catalog/schema.h"
#include "catalog/searchindex.h"
#include "catalog/statements.h"
#include "search/catalogsearch.h"
#include "support/catalogfixtures.h"
#include "support/zipfixture.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

// The hits as "F name on disk" and "Z name in archive", sorted: the same rows found either way.
QStringList described(const Catalog &catalog, const SearchRequest &request, SearchMethod method)
{
    const SearchHits hits = findHits(catalog, request, method);
    QStringList lines;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const SearchHit hit = hits.at(i);
        lines.append((hit.kind == SearchHit::File ? QStringLiteral("F %1 on %2") : QStringLiteral("Z %1 in %2"))
                         .arg(hit.name, hit.container));
    }
    // The two methods may return their hits in different orders; sorting leaves only the set of
    // rows to compare.
    lines.sort();
    return lines;
}

// Worded so that the changes made in the tests move rows into and out of the hits: READY.EXE, for
// one, leaves "*ready*" and joins "game*.exe" when it is renamed GAME9.EXE.
const QList<SearchRequest> &upkeepSearches()
{
    static const QList<SearchRequest> searches = {{QStringLiteral("game*.exe"), SearchField::Name},
                                                  {QStringLiteral("*ready*"), SearchField::Name},
                                                  {QStringLiteral("game"), SearchField::Description},
                                                  {QStringLiteral("fresh note"), SearchField::Description}};
    return searches;
}

// A catalog as a program before the search index wrote it: the three tables and the rows the
// statements give them.
void writeWithoutIndex(const QString &path, const QStringList &inserts)
{
    const QString connection = QStringLiteral("older");
    {
        // The connection object lives in this inner block because removeDatabase() below must not
        // run while a QSqlDatabase still refers to the connection.
        QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        older.setDatabaseName(path);
        QVERIFY(older.open());
        for (const QString &statement : Schema::createStatements() + inserts) {
            QSqlQuery query(older);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        older.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

class TestSearchIndex final : public QObject
{
    Q_OBJECT

private:
    // Declared before m_catalog, so that the directory is removed only after the catalog in it is
    // gone.
    QTemporaryDir m_dir;
    std::unique_ptr<Catalog> m_catalog;
    qint64 m_disk = 0;
    qint64 m_archive = 0;

    // Adds to m_disk, as entry() adds to m_archive, so init() has to set each of them before the
    // first call that uses it.
    qint64 file(const QString &name, const QString &note = {}, bool zipInfo = false)
    {
        return m_catalog->addFile({0, m_disk, name, QStringLiteral("A:\\"), 1, {}, true, zipInfo, note});
    }
    qint64 entry(const QString &name, const QString &comment = {})
    {
        ZipEntryRecord row;
        row.FileID = m_archive;
        row.ItemFileName = name;
        row.ItemComments = comment;
        return addZipEntry(*m_catalog, row);
    }
    // Best and Scan are compared with each other and not with fixed hits, so this can be called
    // after any change to m_catalog.
    void verifySearchesAgree()
    {
        for (const SearchRequest &request : upkeepSearches()) {
            QCOMPARE(described(*m_catalog, request, SearchMethod::Best),
                     described(*m_catalog, request, SearchMethod::Scan));
        }
        verifyIndexInStep(*m_catalog);
    }

private Q_SLOTS:
    // Runs before every data row too, not just once for a test, so the counts in the tables below
    // start from these 12 files and 2 entries.
    void init()
    {
        m_catalog = Catalog::create(m_dir.filePath(testCaseName() + QStringLiteral(".mdb")));
        QVERIFY(SearchIndex::exists(*m_catalog));
        m_disk = m_catalog->addDisk({0, QStringLiteral("Disk"), {}, {}, 0, {}});
        file(QStringLiteral("GAME1.EXE"), QStringLiteral("a fine Game 12345"));
        file(QStringLiteral("game2.exe"), QStringLiteral("GAMES galore"));
        // Has .EXE in the middle: a run the index can find, but "*.exe" must still not match the
        // name.
        file(QStringLiteral("XGAME.EXE.BAK"));
        file(QStringLiteral("100%.TXT"), QStringLiteral("50% off_now"));
        file(QStringLiteral("A_B.TXT"), QStringLiteral("[now] C:\\DOS"));
        file(QStringLiteral("ÄRGER.TXT"), QStringLiteral("Ärger über ÉCOLE"));
        file(QStringLiteral("ärger.doc"), QStringLiteral("école"));
        file(QStringLiteral("STRASSE.TXT"), QStringLiteral("Straße"));
        // The Kelvin sign and the long s fold to ASCII letters.
        file(QStringLiteral("\u212Aelvin.txt"), QStringLiteral("\u017Fun"));
        // The plain spellings, so that "kelvin.txt" and "sun" each have two hits, one of them
        // through folding.
        file(QStringLiteral("kelvin.txt"), QStringLiteral("sun"));
        // Every trigram the index is asked for "game 12345", not in that order.
        file(QStringLiteral("DECOY.TXT"), QStringLiteral("gam e 1 234 345"));
        m_archive = file(QStringLiteral("PACK.ZIP"), {}, true);
        entry(QStringLiteral("game3.exe"), QStringLiteral("the GAME 12345 rules"));
        entry(QStringLiteral("Ärger.dat"), QStringLiteral("ÉCOLE"));
    }

    void cleanup() { m_catalog.reset(); }

    void narrowed_findsWhatTheScanFinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("narrowed");
        QTest::addColumn<int>("hits");
        // GAME1.EXE, game2.exe and the archive entry game3.exe; XGAME.EXE.BAK neither begins nor
        // ends as the pattern asks.
        QTest::newRow("name with a run") << "game*.exe" << true << true << 3;
        QTest::newRow("one wild character") << "GAME?.EXE" << true << true << 3;
        QTest::newRow("name anywhere") << "*GAME*" << true << true << 4;
        QTest::newRow("extension") << "*.exe" << true << true << 3;
        QTest::newRow("percent") << "100%*" << true << true << 1;
        QTest::newRow("underscore") << "a_b.txt" << true << true << 1;
        QTest::newRow("umlaut, then a run") << "ärger.*" << true << true << 3;
        QTest::newRow("umlaut in capitals") << "ÄRGER.TXT" << true << true << 1;
        QTest::newRow("Kelvin sign in the text") << "kelvin.txt" << true << true << 2;
        // Two letters make no trigram, so there is nothing to ask the index for.
        QTest::newRow("short run, read from the name index") << "ga*" << true << false << 3;
        QTest::newRow("wildcards only fall back") << "*" << true << false << 14;
        // A row with an empty note counts as well: XGAME.EXE.BAK and PACK.ZIP have none, yet all
        // 14 rows are hits.
        QTest::newRow("wildcards only in a note, empty notes too") << "*" << false << false << 14;
        QTest::newRow("wildcards and one wild character") << "**?" << true << false << 14;
        // GAME1.EXE and game3.exe. DECOY.TXT has gam, "e 1", 234 and 345 in its note but not the
        // text in one piece, so the pattern has to reject it even when the index lets it through.
        QTest::newRow("rare words") << "game 12345" << false << true << 2;
        // 7 characters don't divide into groups of three; the text is found inside "Game 12345" in
        // two notes.
        QTest::newRow("rare words, a run of a length not of threes") << "me 1234" << false << true << 2;
        QTest::newRow("word in any case") << "game" << false << true << 3;
        QTest::newRow("percent in a note") << "50%" << false << true << 1;
        QTest::newRow("underscore in a note") << "off_now" << false << true << 1;
        QTest::newRow("brackets") << "[now]" << false << true << 1;
        QTest::newRow("backslash") << "c:\\dos" << false << true << 1;
        QTest::newRow("umlaut note") << "ärger" << false << true << 1;
        QTest::newRow("accent, small") << "école" << false << true << 3;
        QTest::newRow("accent, capital") << "ÉCOLE" << false << true << 3;
        QTest::newRow("sharp s") << "straße" << false << true << 1;
        // The plain "sun" and the one with the long s are both hits, and the search has to manage
        // without the index.
        QTest::newRow("long s in the text falls back") << "sun" << false << false << 2;
    }

    void narrowed_findsWhatTheScanFinds()
    {
        QFETCH(QString, text);
        QFETCH(bool, byName);
        QFETCH(bool, narrowed);
        QFETCH(int, hits);
        const SearchRequest request{text, byName ? SearchField::Name : SearchField::Description};
        // Equal results would also come from an index that is never asked. An empty index query
        // means the search falls back, so this pins down which rows of the table really use the
        // index.
        QCOMPARE(!indexQueryOf(likePatternOf(request)).isEmpty(), narrowed);
        const QStringList scanned = described(*m_catalog, request, SearchMethod::Scan);
        // Fixes the scan to a known count first; otherwise two methods that both find nothing
        // would agree.
        QCOMPARE(scanned.size(), hits);
        QCOMPARE(described(*m_catalog, request, SearchMethod::Best), scanned);
    }

    void index_keepsInStepWithTheRows()
    {
        const qint64 added = file(QStringLiteral("READY.EXE"), QStringLiteral("game on"));
        verifySearchesAgree();
        // Takes the row out of the hits for "game" and into those for "fresh note".
        m_catalog->setFileDescription(added, QStringLiteral("fresh note"));
        verifySearchesAgree();
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE Files SET FileName = ? WHERE FileID = ?"),
                               {QStringLiteral("GAME9.EXE"), added});
        // Touches every file but no column the index holds, so it must leave the index in step.
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 0"));
        verifySearchesAgree();
        const qint64 logged = entry(QStringLiteral("already.txt"), QStringLiteral("a game"));
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE ZipInfo SET ItemComments = ? WHERE ItemID = ?"),
                               {QStringLiteral("fresh note"), logged});
        verifySearchesAgree();
        {
            // Undone work leaves the index as it was, with its rows.
            CatalogTransaction undone(*m_catalog);
            file(QStringLiteral("GAME8.EXE"), QStringLiteral("game"));
            CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM ZipInfo"));
        }
        verifySearchesAgree();
        // Takes away all three entries: game3.exe, Ärger.dat and already.txt. With GAME9.EXE
        // deleted too, only two files are left with "game" in their notes.
        CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM ZipInfo WHERE FileID = ?"), {m_archive});
        CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM Files WHERE FileID = ?"), {added});
        verifySearchesAgree();
        QCOMPARE(described(*m_catalog, {QStringLiteral("game"), SearchField::Description}, SearchMethod::Best),
                 QStringList({"F GAME1.EXE on Disk", "F game2.exe on Disk"}));
    }

    void batch_indexesItsRowsWhenItCommits_andTheTriggersComeBack_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("committed") << true;
        QTest::newRow("dropped uncommitted") << false;
    }

    void batch_indexesItsRowsWhenItCommits_andTheTriggersComeBack()
    {
        QFETCH(bool, committed);
        // Written before the batch, so its row is already in the index when the batch changes it.
        const qint64 older = file(QStringLiteral("OLD.EXE"), QStringLiteral("old note"));
        {
            SearchIndex::InsertBatch batch(*m_catalog);
            file(QStringLiteral("READY.EXE"), QStringLiteral("game on"));
            file(QStringLiteral("GAME7.EXE"));
            entry(QStringLiteral("ready.txt"), QStringLiteral("fresh note"));
            // The rows from before the batch are kept in the index by their triggers meanwhile.
            CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE Files SET FileName = ? WHERE FileID = ?"),
                                   {QStringLiteral("GAME9.EXE"), older});
            m_catalog->setFileDescription(older, QStringLiteral("fresh note"));
            CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM Files WHERE FileName = 'game2.exe'"));
            if (committed) {
                batch.commit();
            }
        }
        verifySearchesAgree();
        const QStringList ready =
            described(*m_catalog, {QStringLiteral("*ready*"), SearchField::Name}, SearchMethod::Best);
        // With the batch dropped, READY.EXE and ready.txt must be gone from the tables and the
        // index alike: the searches agree, and "*ready*" finds nothing.
        QCOMPARE(ready, committed ? QStringList({"F READY.EXE on Disk", "Z ready.txt in PACK.ZIP"}) : QStringList());

        // Another program's rows, written after the batch, reach the index through the triggers.
        const QString connection = QStringLiteral("other");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            other.setDatabaseName(m_catalog->path());
            QVERIFY(other.open());
            // In this block file and entry are queries that hide the helpers of the same names;
            // these rows must not go through m_catalog.
            QSqlQuery file(other);
            QVERIFY(file.prepare(QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileDesc) "
                                                "VALUES (?, 'ALREADY.TXT', 'A:\\', 'fresh note')")));
            file.addBindValue(m_disk);
            QVERIFY(file.exec());
            QSqlQuery entry(other);
            QVERIFY(
                entry.prepare(QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName) VALUES (?, 'READY.DOC')")));
            entry.addBindValue(m_archive);
            QVERIFY(entry.exec());
            other.close();
        }
        QSqlDatabase::removeDatabase(connection);
        verifySearchesAgree();
        // ALREADY.TXT and READY.DOC both contain "ready", hence two more hits whether the batch
        // was committed or not.
        QCOMPARE(described(*m_catalog, {QStringLiteral("*ready*"), SearchField::Name}, SearchMethod::Best).size(),
                 ready.size() + 2);
    }

    void catalogWithoutIndex_getsItOnOpening_andReadersThatDoNotKnowItStillWork()
    {
        const QString path = m_dir.filePath(QStringLiteral("older.mdb"));
        const QString connection = QStringLiteral("older");
        // The files get the IDs 1 and 2 in the order they are inserted, so the entry's FileID of 2
        // puts it into OLD.ZIP.
        writeWithoutIndex(
            path, {QStringLiteral("INSERT INTO DISKS (DiskName) VALUES ('Old')"),
                   QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, ZipInfo, FileDesc) VALUES "
                                  "(1, 'GAME1.EXE', 'A:\\', 0, 'a game'), (1, 'OLD.ZIP', 'A:\\', 1, 'ÉCOLE')"),
                   QStringLiteral(
                       "INSERT INTO ZipInfo (FileID, ItemFileName, ItemComments) VALUES (2, 'game.exe', 'école')")});

        QList<qint64> progress;
        auto catalog = Catalog::open(path, [&progress](qint64 done, qint64 total) {
            progress.append(done);
            // 2 file names, 2 file notes, 1 entry name and 1 entry comment make the 6.
            QCOMPARE(total, 6);
        });
        QVERIFY(SearchIndex::exists(*catalog));
        QCOMPARE(progress.constLast(), 6);
        verifyIndexInStep(*catalog);
        for (const SearchRequest &request : {SearchRequest{QStringLiteral("game*.exe"), SearchField::Name},
                                             SearchRequest{QStringLiteral("école"), SearchField::Description}}) {
            // "game*.exe" finds GAME1.EXE and game.exe, the star taking nothing; "école" finds the
            // note ÉCOLE and the comment école.
            QCOMPARE(described(*catalog, request, SearchMethod::Best).size(), 2);
        }
        catalog.reset();

        // A program that knows only the three tables: the same fields, and its writes reach the
        // index through the triggers.
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            reader.setDatabaseName(path);
            QVERIFY(reader.open());
            // table_info gives a column's name in its field 1. The comparison includes the order,
            // so an index that added a column to one of the three tables would fail here.
            for (const Schema::Table &table : Schema::tables()) {
                QSqlQuery columns(reader);
                QVERIFY(columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table.name))));
                QStringList fields;
                while (columns.next()) {
                    fields.append(columns.value(1).toString());
                }
                QCOMPARE(fields, table.allFields());
            }
            QVERIFY(QSqlQuery(reader).exec(QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, ZipInfo, "
                                                          "FileDesc) VALUES (1, 'GAME2.EXE', 'A:\\', 0, '')")));
            QVERIFY(QSqlQuery(reader).exec(QStringLiteral("DELETE FROM ZipInfo")));
            reader.close();
        }
        QSqlDatabase::removeDatabase(connection);
        catalog = Catalog::open(path);
        verifyIndexInStep(*catalog);
        // game.exe went with the deleted ZipInfo rows, and GAME2.EXE was written by the other
        // connection.
        QCOMPARE(described(*catalog, {QStringLiteral("game*.exe"), SearchField::Name}, SearchMethod::Best),
                 QStringList({"F GAME1.EXE on Old", "F GAME2.EXE on Old"}));
    }

    // The index of an existing catalog is filled a range of identities at a time; rows far apart
    // fall in ranges of their own, each written out as a segment of its own.
    void build_leavesEachTableInOneSegment()
    {
        const QString path = m_dir.filePath(QStringLiteral("spread.mdb"));
        QStringList inserts{QStringLiteral("INSERT INTO DISKS (DiskName) VALUES ('Old')")};
        for (int n = 0; n < 3; ++n) {
            // Gives 1, 1000001 and 2000001, used for a file and for the one entry in it alike.
            const int identity = 1 + n * 1000000;
            inserts.append(QStringLiteral("INSERT INTO Files (FileID, ID, FileName, FilePath, ZipInfo, FileDesc) "
                                          "VALUES (%1, 1, 'GAME%2.ZIP', 'A:\\', 1, 'game %2')")
                               .arg(identity)
                               .arg(n));
            inserts.append(QStringLiteral("INSERT INTO ZipInfo (ItemID, FileID, ItemFileName, ItemComments) "
                                          "VALUES (%1, %1, 'game%2.exe', 'the game %2')")
                               .arg(identity)
                               .arg(n));
        }
        writeWithoutIndex(path, inserts);

        QList<std::pair<qint64, qint64>> progress;
        const auto catalog = Catalog::open(path, [&progress](qint64 done, qint64 total) {
            progress.append({done, total});
        });
        // One number for each index table: file names, file notes, entry names, entry comments. A
        // build that left its ranges unmerged would show more than 1.
        QCOMPARE(indexSegments(*catalog), QList<int>({1, 1, 1, 1}));
        verifyIndexInStep(*catalog);
        for (const SearchRequest &request : {SearchRequest{QStringLiteral("game*.zip"), SearchField::Name},
                                             SearchRequest{QStringLiteral("game 1"), SearchField::Description}}) {
            QCOMPARE(described(*catalog, request, SearchMethod::Best),
                     described(*catalog, request, SearchMethod::Scan));
        }
        QCOMPARE(described(*catalog, {QStringLiteral("game*.exe"), SearchField::Name}, SearchMethod::Best).size(), 3);
        QVERIFY(!progress.isEmpty());
        // 3 texts in each of the four index tables make 12, and the last report has to reach it.
        QCOMPARE(progress.constLast(), std::make_pair(qint64(12), qint64(12)));
        for (qsizetype at = 1; at < progress.size(); ++at) {
            QVERIFY(progress.at(at - 1).first <= progress.at(at).first);
        }
    }

    // The fixture's index holds 12 file names, 10 file notes, 2 entry names and 2 entry comments,
    // each in segments of their own rows.
    void batch_mergesATableOnlyWhenItIndexesAtLeastWhatTheTableHeld_data()
    {
        QTest::addColumn<int>("filesWithNotes");
        QTest::addColumn<int>("filesWithoutNotes");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<bool>>("merged"); // file names, file notes, entry names, entry comments
        QTest::newRow("one row into each") << 1 << 0 << 1 << QList<bool>{false, false, false, false};
        QTest::newRow("as many as each held") << 10 << 2 << 2 << QList<bool>{true, true, true, true};
        // 11 names against 12 held leave the names unmerged, while 10 notes against 10 are enough;
        // 1 entry against 2 is too few for either entry table.
        QTest::newRow("one name fewer, every note") << 10 << 1 << 1 << QList<bool>{false, true, false, false};
        // 20 names against 12 merge the names. The other tables get no rows, so they are neither
        // merged nor given a new segment.
        QTest::newRow("files without notes") << 0 << 20 << 0 << QList<bool>{true, false, false, false};
    }

    void batch_mergesATableOnlyWhenItIndexesAtLeastWhatTheTableHeld()
    {
        QFETCH(int, filesWithNotes);
        QFETCH(int, filesWithoutNotes);
        QFETCH(int, entries);
        QFETCH(QList<bool>, merged);
        QList<qint64> held;
        for (const SearchIndex::Part *part : searchIndexParts()) {
            // Rows with an empty text are left out, so the 12 files count as only 10 notes.
            held.append(CatalogStatements::number(*m_catalog,
                                                  QStringLiteral("SELECT count(*) FROM %1 WHERE %2 <> ''")
                                                      .arg(QLatin1String(part->source), QLatin1String(part->column))));
            // Without the engine's own merging of small segments, a segment fewer is the batch's.
            CatalogStatements::run(
                *m_catalog,
                QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('automerge', 0)").arg(QLatin1String(part->table)));
        }
        QCOMPARE(held, QList<qint64>({12, 10, 2, 2}));
        const QList<int> before = indexSegments(*m_catalog);
        // A table already in one segment would look merged whatever the batch did.
        QVERIFY(std::all_of(before.begin(), before.end(), [](int segments) { return segments > 1; }));
        {
            SearchIndex::InsertBatch batch(*m_catalog);
            for (int n = 0; n < filesWithNotes + filesWithoutNotes; ++n) {
                file(QStringLiteral("NEW%1.EXE").arg(n), n < filesWithNotes ? QStringLiteral("fresh note") : QString());
            }
            for (int n = 0; n < entries; ++n) {
                entry(QStringLiteral("new%1.txt").arg(n), QStringLiteral("fresh note"));
            }
            batch.commit();
        }
        const QList<int> added = {filesWithNotes + filesWithoutNotes, filesWithNotes, entries, entries};
        QList<int> expected;
        for (qsizetype at = 0; at < before.size(); ++at) {
            // A merged table ends as one segment. Any other keeps those it had and gains one for
            // the batch, or none when the batch brought it no rows.
            expected.append(merged.at(at) ? 1 : before.at(at) + (added.at(at) > 0 ? 1 : 0));
        }
        QCOMPARE(indexSegments(*m_catalog), expected);
        verifySearchesAgree();
        // For "as many as each held", 10 + 2 files and 2 entries give 14; no name from init()
        // begins with "new".
        QCOMPARE(described(*m_catalog, {QStringLiteral("new*"), SearchField::Name}, SearchMethod::Best).size(),
                 filesWithNotes + filesWithoutNotes + entries);
    }

    // Past 127 rows the index's own count of them takes more than a byte.
    void batch_weighsItsRowsAgainstALargeIndex()
    {
        // Files without notes add only to the name table, which is number 0 in the list. The names
        // repeat from one call to the next, which adds rows all the same.
        const auto segmentsAfterAdding = [this](int files) {
            SearchIndex::InsertBatch batch(*m_catalog);
            for (int n = 0; n < files; ++n) {
                file(QStringLiteral("BULK%1.DAT").arg(n));
            }
            batch.commit();
            return indexSegments(*m_catalog).at(0);
        };
        // 12 names and 200 make 212. Then 211 is one short of 212 and stays a second segment,
        // giving 423 names; 423 more are as many as held, so the table is merged into one.
        QCOMPARE(segmentsAfterAdding(200), 1); // into 12 names
        QCOMPARE(segmentsAfterAdding(211), 2); // into 212
        QCOMPARE(segmentsAfterAdding(423), 1); // into 423
        verifySearchesAgree();
    }
};

// There are no windows here, but the SQL drivers need a QCoreApplication, which this macro
// creates.
QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
