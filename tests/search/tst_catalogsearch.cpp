/*
 * Checks the catalog search against a small set of rows with known answers and against thousands
 * of rows where the engine's own LIKE gives the answer. init() builds a fresh catalog for each
 * test, and file() and entry() add rows to it. found() describes hits in sorted order for the
 * small set, while searchHits() and likeHits() keep the order of the rows for the large one. The
 * remaining tests change, replace or orphan rows between searches, to show that hits follow what
 * the catalog holds at that moment.
 */
#include "catalog/catalogtransaction.h"
#include "catalog/statements.h"
#include "search/catalogsearch.h"
#include "support/catalogfixtures.h"
#include "support/zipfixture.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A hit as "kind name container": "F README on Games", "Z readme in DOOM.ZIP".
QString describe(const SearchHit &hit)
{
    return (hit.kind == SearchHit::File ? QStringLiteral("F ") : QStringLiteral("Z ")) + hit.name +
           (hit.kind == SearchHit::File ? QStringLiteral(" on ") : QStringLiteral(" in ")) + hit.container;
}

// Rows enough that a search reads them in several parts: 13,000 files on the disk, every
// gameEvery-th named GAMEn.EXE, and as many entries in the archive, a few of them named so too.
void addManyRows(const Catalog &catalog, qint64 disk, qint64 archive, int gameEvery)
{
    // Counts from 1 to 13000 inside the engine, so one statement inserts all the rows.
    const QString rows =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 13000) ");
    CatalogStatements::run(
        catalog,
        rows + QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileDesc) SELECT ?, CASE WHEN i % ? = 0 "
                              "THEN 'GAME' || i || '.EXE' ELSE 'F' || i || '.TXT' END, 'A:\\', i || ' of ' || "
                              "(i % 13) FROM n"),
        {disk, gameEvery});
    CatalogStatements::run(
        catalog,
        rows +
            QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemComments) SELECT ?, CASE WHEN i % 9 "
                           "= 4 THEN 'game' || i || '.exe' ELSE 'e' || i || '.dat' END, 'e ' || i || ' of 7' FROM n"),
        {archive});
}

// The hits the engine's own LIKE finds, "F FileID disk" and "Z ItemID archive", files then entries,
// each kind in the order of its rows.
QStringList likeHits(const Catalog &catalog, bool byName, const QString &like)
{
    const QString column = byName ? QStringLiteral("FileName") : QStringLiteral("FileDesc");
    const QString entryColumn = byName ? QStringLiteral("ItemFileName") : QStringLiteral("ItemComments");
    QSqlQuery expected = CatalogStatements::prepare(
        catalog, QStringLiteral("SELECT * FROM (SELECT 'F ' || FileID || ' ' || DiskName FROM Files JOIN DISKS ON "
                                "DISKS.ID = Files.ID WHERE %1 LIKE ? ORDER BY FileID) UNION ALL SELECT * FROM (SELECT "
                                "'Z ' || ItemID || ' ' || FileName FROM ZipInfo JOIN Files ON Files.FileID = "
                                "ZipInfo.FileID WHERE %2 LIKE ? ORDER BY ItemID)")
                     .arg(column, entryColumn));
    expected.addBindValue(like);
    expected.addBindValue(like);
    CatalogStatements::execute(expected);
    QStringList wanted;
    while (expected.next()) {
        wanted.append(expected.value(0).toString());
    }
    return wanted;
}

// The search's hits described as likeHits() describes them, in the order they came.
QStringList searchHits(const Catalog &catalog, const QString &text, bool byName)
{
    const SearchHits hits = ::findHits(catalog, {text, byName ? SearchField::Name : SearchField::Description});
    QStringList got;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const SearchHit hit = hits.at(i);
        got.append(hit.kind == SearchHit::File ? QStringLiteral("F %1 %2").arg(hit.fileId).arg(hit.container)
                                               : QStringLiteral("Z %1 %2").arg(hit.itemId).arg(hit.container));
    }
    return got;
}

} // namespace

class TestCatalogSearch final : public QObject
{
    Q_OBJECT

private:
    // Declared before the catalog, so the folder outlives the catalog kept in it.
    QTemporaryDir m_dir;
    std::unique_ptr<Catalog> m_catalog;
    // Ids of rows made by init(), valid for the catalog it created; a test that puts another file
    // in its place must not use them afterwards.
    qint64 m_games = 0;
    qint64 m_tools = 0;
    qint64 m_readme = 0;
    qint64 m_archive = 0;
    qint64 m_entry = 0;

    qint64 file(qint64 disk, const QString &name, const QString &note = {}, bool zipInfo = false)
    {
        return m_catalog->addFile({0, disk, name, QStringLiteral("A:\\"), 1, {}, true, zipInfo, note});
    }
    // Adds to the archive in m_archive, so that row must exist first.
    qint64 entry(const QString &name, const QString &comment = {})
    {
        ZipEntryRecord row;
        row.FileID = m_archive;
        row.ItemFileName = name;
        row.ItemComments = comment;
        return addZipEntry(*m_catalog, row);
    }
    // The hits described, file hits before entry hits; within each kind the engine chooses the
    // order, so they are given here in order of their descriptions.
    QStringList found(const QString &text, SearchField field, SearchMethod method = SearchMethod::Best)
    {
        // The leading :: is needed because the test function findHits() of this class hides the
        // search of the same name.
        const SearchHits found = ::findHits(*m_catalog, {text, field}, method);
        QList<SearchHit> hits;
        for (qsizetype i = 0; i < found.size(); ++i) {
            hits.append(found.at(i));
        }
        const auto firstEntry = std::find_if(hits.cbegin(), hits.cend(),
                                             [](const SearchHit &hit) { return hit.kind == SearchHit::ZipEntry; });
        // Sorting the two kinds apart would hide a wrong order between them, so it is checked
        // first. The text returned equals no expected list and thus shows up in the failure
        // message. Without entries firstEntry is the end and nothing is left to check.
        if (std::any_of(firstEntry, hits.cend(), [](const SearchHit &hit) { return hit.kind == SearchHit::File; })) {
            return {QStringLiteral("a file hit after an entry hit")};
        }
        QStringList files;
        QStringList entries;
        for (auto hit = hits.cbegin(); hit != hits.cend(); ++hit) {
            (hit < firstEntry ? files : entries).append(describe(*hit));
        }
        // Sorts by character code, capitals first: "README", "ReadMe.Doc", "readme.txt". The
        // expected lists must be written in that order.
        files.sort();
        entries.sort();
        return files + entries;
    }

private Q_SLOTS:
    // Runs before each row of each test. Several rows come in pairs in which the second is a
    // decoy: "100%.TXT" and "1000.TXT", "A_B.TXT" and "AXB.TXT", "50% off" and "500 off". A search
    // that took "%" or "_" as a wildcard would find both. "XREADME" likewise must not answer to
    // "readme" as a name, while its note "endgame" must answer to "game".
    void init()
    {
        m_catalog = Catalog::create(m_dir.filePath(testCaseName() + QStringLiteral(".mdb")));
        m_games = m_catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
        m_tools = m_catalog->addDisk({0, QStringLiteral("Tools"), {}, {}, 0, {}});
        m_readme = file(m_games, QStringLiteral("README"), QStringLiteral("Best GAME ever"));
        file(m_games, QStringLiteral("readme.txt"));
        file(m_tools, QStringLiteral("ReadMe.Doc"), QStringLiteral("no fun"));
        file(m_tools, QStringLiteral("XREADME"), QStringLiteral("endgame"));
        file(m_tools, QStringLiteral("100%.TXT"), QStringLiteral("50% off"));
        file(m_tools, QStringLiteral("1000.TXT"), QStringLiteral("500 off"));
        file(m_tools, QStringLiteral("A_B.TXT"), QStringLiteral("say \"hi\" [now] C:\\DOS"));
        file(m_tools, QStringLiteral("AXB.TXT"), QStringLiteral("say hi now C:DOS"));
        file(m_tools, QStringLiteral("ÄRGER.TXT"), QStringLiteral("Ärger"));
        m_archive = file(m_games, QStringLiteral("DOOM.ZIP"), {}, true);
        // Comes after m_archive is set, because entry() reads it.
        m_entry = entry(QStringLiteral("readme"), QStringLiteral("read the GAME rules"));
        entry(QStringLiteral("doom.exe"), QStringLiteral("o'brien's game"));
    }

    void cleanup() { m_catalog.reset(); }

    void findHits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("name, exactly") << "readme" << true << QStringList{"F README on Games", "Z readme in DOOM.ZIP"};
        // The dot is a plain character that must be present, so neither the file README nor the
        // entry readme is found.
        QTest::newRow("name with an extension")
            << "readme.*" << true << QStringList{"F ReadMe.Doc on Tools", "F readme.txt on Games"};
        QTest::newRow("name beginning") << "read*" << true
                                        << QStringList{"F README on Games", "F ReadMe.Doc on Tools",
                                                       "F readme.txt on Games", "Z readme in DOOM.ZIP"};
        QTest::newRow("name, one letter wild") << "doom.?ip" << true << QStringList{"F DOOM.ZIP on Games"};
        QTest::newRow("entries only") << "*.exe" << true << QStringList{"Z doom.exe in DOOM.ZIP"};
        QTest::newRow("description anywhere")
            << "game" << false
            << QStringList{"F README on Games", "F XREADME on Tools", "Z doom.exe in DOOM.ZIP", "Z readme in DOOM.ZIP"};
        QTest::newRow("description, umlaut in any case") << "ärger" << false << QStringList{"F ÄRGER.TXT on Tools"};
        QTest::newRow("name, umlaut in any case") << "ärger.txt" << true << QStringList{"F ÄRGER.TXT on Tools"};
        // The engine's own wildcards and quotes are plain characters here.
        QTest::newRow("percent") << "100%*" << true << QStringList{"F 100%.TXT on Tools"};
        // As a LIKE wildcard this would also find the note "500 off".
        QTest::newRow("percent in a note") << "0%" << false << QStringList{"F 100%.TXT on Tools"};
        QTest::newRow("underscore") << "a_b.txt" << true << QStringList{"F A_B.TXT on Tools"};
        QTest::newRow("double quote") << "\"hi\"" << false << QStringList{"F A_B.TXT on Tools"};
        // The decoy's note has "now" without brackets, so a search that dropped them or read them
        // as a set of letters would find it too.
        QTest::newRow("brackets") << "[now]" << false << QStringList{"F A_B.TXT on Tools"};
        QTest::newRow("backslash") << "c:\\dos" << false << QStringList{"F A_B.TXT on Tools"};
        QTest::newRow("apostrophe") << "o'brien" << false << QStringList{"Z doom.exe in DOOM.ZIP"};
        // The text ends in what would be a second statement if it were pasted into the first one;
        // it has to be searched for as it is, and the rows compared afterwards show that nothing
        // was deleted.
        QTest::newRow("statement text") << "'); DELETE FROM Files; --" << false << QStringList{};
        QTest::newRow("nothing") << "quake" << true << QStringList{};
    }

    void findHits()
    {
        QFETCH(QString, text);
        QFETCH(bool, byName);
        QFETCH(QStringList, hits);
        const QStringList before = dumpRows(*m_catalog);
        const SearchField field = byName ? SearchField::Name : SearchField::Description;
        QCOMPARE(found(text, field), hits);
        // The same answer is required when the method is forced to Scan, so the faster way may not
        // find more or less.
        QCOMPARE(found(text, field, SearchMethod::Scan), hits);
        // A search must leave the rows as they were.
        QCOMPARE(dumpRows(*m_catalog), before);
    }

    void manyRows_comeInTheirOrder_eachOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("like");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("every row, ranges") << "*" << true << "%" << false;
        QTest::newRow("names the name index holds") << "game*.exe" << true << "game%.exe" << false;
        QTest::newRow("names the search index finds") << "*ame*.exe" << true << "%ame%.exe" << false;
        // "7 of" occurs where i ends in 7, in 1300 files and 1300 entries.
        QTest::newRow("notes the index finds") << "7 of" << false << "%7 of%" << false;
        QTest::newRow("inside a transaction, its own rows") << "game*.exe" << true << "game%.exe" << true;
    }

    // Enough rows that they are read in several parts, on several connections unless the catalog's
    // connection is inside a transaction: every hit once, files then entries, each kind in the
    // order of its rows, as the engine's own LIKE finds them (no character here that it reads
    // otherwise than the search).
    void manyRows_comeInTheirOrder_eachOnce()
    {
        QFETCH(QString, text);
        QFETCH(bool, byName);
        QFETCH(QString, like);
        QFETCH(bool, inTransaction);
        addManyRows(*m_catalog, m_games, m_archive, 9);
        std::optional<CatalogTransaction> transaction;
        if (inTransaction) {
            // The transaction stays open through both searches. The row added inside it is not
            // committed, so a search reading over another connection would miss it, while the LIKE
            // query on the catalog's own connection counts it.
            transaction.emplace(*m_catalog);
            file(m_tools, QStringLiteral("GAME0.EXE"), QStringLiteral("7 of 7"));
        }
        const QStringList wanted = likeHits(*m_catalog, byName, like);
        // Guards against a pattern that matches little, for which two short lists would agree
        // without testing the reading in parts.
        QVERIFY(wanted.size() > 1000);
        QCOMPARE(searchHits(*m_catalog, text, byName), wanted);
    }

    // The connections a search reads on are kept for the next one: it sees what was committed in
    // between, rows added, renamed and removed, and the catalog can be written meanwhile.
    void keptConnections_seeWhatWasCommittedSince()
    {
        addManyRows(*m_catalog, m_games, m_archive, 9);
        const std::pair<QString, QString> searches[] = {{QStringLiteral("game*.exe"), QStringLiteral("game%.exe")},
                                                        {QStringLiteral("*"), QStringLiteral("%")}};
        // The first round makes the search read once before anything changes, so that the second
        // round can meet connections that are already open.
        for (const auto &[text, like] : searches) {
            QCOMPARE(searchHits(*m_catalog, text, true), likeHits(*m_catalog, true, like));
        }
        const qint64 added = file(m_tools, QStringLiteral("GAME0.EXE"));
        CatalogStatements::run(*m_catalog, QStringLiteral("UPDATE Files SET FileName = 'F.TXT' WHERE FileID % 18 = 0"));
        CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM ZipInfo WHERE ItemID % 4 = 0"));
        for (const auto &[text, like] : searches) {
            // Asked again after the changes; the list from the first round would be out of date.
            const QStringList wanted = likeHits(*m_catalog, true, like);
            // Makes sure that the new row is part of what is expected, so the comparison below
            // cannot pass without it.
            QVERIFY(wanted.contains(QStringLiteral("F %1 Tools").arg(added)));
            QCOMPARE(searchHits(*m_catalog, text, true), wanted);
        }
    }

    // Two catalogs open side by side each read their own file, and a catalog opened again on a
    // file put in its place reads that file, not the one it had open before.
    void catalogs_readTheirOwnFile()
    {
        addManyRows(*m_catalog, m_games, m_archive, 9);
        const QString otherPath = m_dir.filePath(testCaseName() + QStringLiteral("-other.mdb"));
        {
            std::unique_ptr<Catalog> other = Catalog::create(otherPath);
            const qint64 disk = other->addDisk({0, QStringLiteral("Other"), {}, {}, 0, {}});
            const qint64 archive =
                other->addFile({0, disk, QStringLiteral("O.ZIP"), QStringLiteral("A:\\"), 1, {}, true, true, {}});
            // Every fifth file is a game here, against every ninth in the first catalog, and the
            // disk has another name, so hits taken from the wrong file cannot agree.
            addManyRows(*other, disk, archive, 5);
            // The second round returns to each catalog after the other has been searched, which is
            // when connections kept for the wrong one would show.
            for (int round = 0; round < 2; ++round) {
                for (Catalog *catalog : {m_catalog.get(), other.get()}) {
                    const QStringList wanted = likeHits(*catalog, true, QStringLiteral("game%.exe"));
                    QCOMPARE(searchHits(*catalog, QStringLiteral("game*.exe"), true), wanted);
                }
            }
        }
        const QString path = m_catalog->path();
        // The catalog is closed before its file is removed, and the other one was closed at the
        // end of the block above, before its file is copied.
        m_catalog.reset();
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(otherPath, path));
        m_catalog = Catalog::open(path);
        const QStringList wanted = likeHits(*m_catalog, true, QStringLiteral("game%.exe"));
        // Files come first and belong to the disk "Other", which proves that the path now leads to
        // the copied file.
        QVERIFY(wanted.first().endsWith(QStringLiteral(" Other")));
        QCOMPARE(searchHits(*m_catalog, QStringLiteral("game*.exe"), true), wanted);
    }

    void hits_carryTheirRows_andKnowWhenTheyAreGone()
    {
        const SearchHits hits = ::findHits(*m_catalog, {QStringLiteral("readme"), SearchField::Name});
        QCOMPARE(hits.size(), 2);
        const SearchHit onDisk = hits.at(0);
        QCOMPARE(onDisk.kind, SearchHit::File);
        QCOMPARE(onDisk.fileId, m_readme);
        QCOMPARE(onDisk.diskId, m_games);
        const SearchHit inArchive = hits.at(1);
        QCOMPARE(inArchive.kind, SearchHit::ZipEntry);
        QCOMPARE(inArchive.itemId, m_entry);
        QCOMPARE(inArchive.fileId, m_archive);
        // An entry carries the disk of the archive it lies in, and its fileId is that of the
        // archive.
        QCOMPARE(inArchive.diskId, m_games);
        QVERIFY(hitExists(*m_catalog, onDisk));
        QVERIFY(hitExists(*m_catalog, inArchive));

        CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM Files WHERE FileID = ?"), {m_readme});
        CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM ZipInfo WHERE ItemID = ?"), {m_entry});
        // The hits are copies taken before the deletion; hitExists() has to look in the catalog
        // again and cannot rely on what the hit says.
        QVERIFY(!hitExists(*m_catalog, onDisk));
        QVERIFY(!hitExists(*m_catalog, inArchive));
        // A row of the same name logged again is another row.
        file(m_games, QStringLiteral("README"));
        QVERIFY(!hitExists(*m_catalog, onDisk));
    }

    // Rows another program left behind without their disk or archive lead nowhere: no hits, either
    // way the rows are found, while the rows beside them still are.
    void rowsWithoutTheirDiskOrArchive_areNoHits()
    {
        const qint64 strayArchive = file(m_tools, QStringLiteral("STRAY.ZIP"), {}, true);
        // Built by hand because entry() would put the row into DOOM.ZIP.
        ZipEntryRecord row;
        row.FileID = strayArchive;
        row.ItemFileName = QStringLiteral("readme");
        addZipEntry(*m_catalog, row);
        CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM Files WHERE FileID = ?"), {strayArchive});
        // Leaves the files of Tools in place without their disk, ReadMe.Doc and XREADME among
        // them.
        CatalogStatements::run(*m_catalog, QStringLiteral("DELETE FROM DISKS WHERE ID = ?"), {m_tools});
        for (const SearchMethod method : {SearchMethod::Best, SearchMethod::Scan}) {
            QCOMPARE(found(QStringLiteral("read*"), SearchField::Name, method),
                     QStringList({"F README on Games", "F readme.txt on Games", "Z readme in DOOM.ZIP"}));
            // What remains are README, readme.txt and DOOM.ZIP on Games and the two entries of
            // DOOM.ZIP.
            QCOMPARE(found(QStringLiteral("*"), SearchField::Name, method).size(), 5);
        }
    }
};

QTEST_GUILESS_MAIN(TestCatalogSearch)
#include "tst_catalogsearch.moc"
