/*
 * Checks how search hits become rows: the text of a result line, the order of the lines, and the
 * columns a model fills from a catalog. Hits are either written by hand or found by a search in a
 * small catalog, then given to a model whose rows are read back as strings and compared with a
 * full expected list. The hits are read back by row as well, because a sort that moved the text
 * but not the hit behind it would open the wrong file. Most of the expected orders hold ties,
 * which are settled by the order of the lines and then by the order in which the hits were found.
 */
#include "search/searchresultmodel.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/statements.h"
#include "support/serverfixture.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QTest>

namespace {

SearchHit fileHit(const QString &name, const QString &disk, qint64 fileId = 0)
{
    return {SearchHit::File, name, disk, 1, fileId, 0};
}

// Every entry gets the same file id, 7, so only itemId tells two entries apart; a check of
// identity has to read itemId here and fileId for a file.
SearchHit entryHit(const QString &name, const QString &archive, qint64 itemId = 0)
{
    return {SearchHit::ZipEntry, name, archive, 1, 7, itemId};
}

// Appends in the order of the list, which stands for the order of finding and so decides between
// lines that are equal but for case.
SearchHits hitsOf(const QList<SearchHit> &list)
{
    SearchHits hits;
    for (const SearchHit &hit : list) {
        hits.append(hit);
    }
    return hits;
}

QStringList lines(const SearchResultModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown.append(resultLine(model.hit(row)));
    }
    return shown;
}

// Each row's cells as the model gives them, joined by " | ".
QStringList rows(const QAbstractItemModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            // A date is written as ISO text to the second, since the variant's own conversion
            // would add milliseconds. A cell without a value becomes an empty string but keeps its
            // separators, so a missing value still shows in its place.
            const QVariant value = model.data(model.index(row, column));
            cells.append(value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODate)
                                                                : value.toString());
        }
        shown.append(cells.join(QStringLiteral(" | ")));
    }
    return shown;
}

QDateTime at(const char *stamp)
{
    return QDateTime::fromString(QLatin1String(stamp), Qt::ISODate);
}

} // namespace

class TestSearchResultModel final : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests of the object and removed with it, so a file left by one data row is
    // still there for the next.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void resultLine_data()
    {
        QTest::addColumn<SearchHit>("hit");
        QTest::addColumn<QString>("line");
        // README.TXT has 10 characters, so two spaces fill the first column to 12 before the tab.
        QTest::newRow("file") << fileHit("README.TXT", "Games 1") << "README.TXT  \ton disk \tGames 1";
        QTest::newRow("entry") << entryHit("readme.txt", "DOOM.ZIP") << "readme.txt  \tin file \tDOOM.ZIP";
        QTest::newRow("twelve characters") << fileHit("ABCDEFGH.TXT", "d") << "ABCDEFGH.TXT\ton disk \td";
        // A longer name widens its own line's first column.
        QTest::newRow("thirteen characters") << entryHit("ylongname.txt", "A.ZIP") << "ylongname.txt\tin file \tA.ZIP";
    }

    void resultLine()
    {
        QFETCH(SearchHit, hit);
        QFETCH(QString, line);
        // The global qualifier is needed: inside the class the plain name means this slot, which
        // hides the function under test.
        QCOMPARE(::resultLine(hit), line);
    }

    void lines_sortIgnoringCase_andKeepTheirHits()
    {
        SearchResultModel model;
        // Attached before the first hits arrive, so that it watches both the filling and the
        // clearing; a broken model rule then fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The ids number the hits in the order they are found, so the list of ids below shows
        // where each one went.
        model.setHits(hitsOf({fileHit("readme", "Games", 1), fileHit("b", "x", 2), entryHit("README", "DOOM.ZIP", 3),
                              fileHit("A", "x", 4), fileHit("abc", "x", 5), fileHit("ABCD", "x", 6),
                              fileHit("readme", "games", 7), fileHit("a", "x", 8), fileHit("ylongname.txt", "x", 9),
                              fileHit("ylongname.tx", "x", 10)}));
        QCOMPARE(lines(model), QStringList({
                                   "A           \ton disk \tx",
                                   "a           \ton disk \tx", // equal but for case: found later, comes later
                                   "abc         \ton disk \tx", // a shorter name before a longer one
                                   "ABCD        \ton disk \tx",
                                   "b           \ton disk \tx",
                                   "README      \tin file \tDOOM.ZIP", // "in file" before "on disk"
                                   "readme      \ton disk \tGames",
                                   "readme      \ton disk \tgames",
                                   "ylongname.tx\ton disk \tx", // the tab sorts before any letter
                                   "ylongname.txt\ton disk \tx",
                               }));
        // The text alone cannot show a swap of hits between rows. Ids 4 and 8 are "A" and "a", 1
        // and 7 the readme on Games and on games: each pair ties without case and must stay in
        // that order.
        QList<qint64> ids;
        for (int row = 0; row < model.rowCount(); ++row) {
            const SearchHit hit = model.hit(row);
            ids.append(hit.kind == SearchHit::File ? hit.fileId : hit.itemId);
        }
        QCOMPARE(ids, QList<qint64>({4, 8, 5, 6, 2, 3, 1, 7, 10, 9}));

        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // A list long enough to be sorted in parts: each name is found twice, in capitals among the
    // first half of the hits and in small letters among the second, the names out of order.
    void manyLines_sortAsFewDo()
    {
        constexpr int names = 60000;
        SearchHits hits;
        const qsizetype disk = hits.addContainer(QStringLiteral("d"));
        for (int i = 0; i < 2 * names; ++i) {
            // 7919 shares no factor with 60,000, so each half of the loop meets every number once,
            // out of order: i = 1 gives N07919 and i = 8 gives N03352. Adding 60,000 to i gives
            // the same number again, hence the pairs.
            const QString name = QStringLiteral("N%1").arg(qint64(i) * 7919 % names, 5, 10, QLatin1Char('0'));
            hits.append(SearchHit::File, i < names ? name : name.toLower(), disk, 1, i, 0);
        }
        SearchResultModel model;
        model.setHits(std::move(hits));
        QCOMPARE(model.rowCount(), 2 * names);
        for (int row = 0; row < model.rowCount(); ++row) {
            const SearchHit hit = model.hit(row);
            // Rows 2k and 2k + 1 both carry number k, the capitals first: row 4 is N00002 and row
            // 5 is n00002. Five digits with leading zeros make the order of the text that of the
            // numbers.
            const QString name = QStringLiteral("N%1").arg(row / 2, 5, 10, QLatin1Char('0'));
            QCOMPARE(hit.name, row % 2 == 0 ? name : name.toLower());
            // Works the number out again from the id, which shows that the id travelled with its
            // name.
            QCOMPARE(hit.fileId * 7919 % names, row / 2);
            // Ids below 60,000 were found first, so they belong on the even rows; a sort that lost
            // the order of equal lines would fail here.
            QCOMPARE(hit.fileId < names, row % 2 == 0);
        }
    }

    void columns_showWhereEachHitIs_andSortByIt_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("catalog file") << false;
        QTest::newRow("server") << true;
    }

    // Two disks called Games, each with a README in a folder of its own, and an archive on the
    // second whose readme entry is the third hit; a second archive on a disk of its own.
    void columns_showWhereEachHitIs_andSortByIt()
    {
        QFETCH(bool, server);
        QString path = m_dir.filePath(QStringLiteral("columns.mdb"));
        if (server) {
            VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_resultcolumns"));
            path = url;
        } else {
            QFile::remove(path);
        }
        // The server's database is opened, while the local file was just removed and is created
        // anew.
        const std::unique_ptr<Catalog> catalog = server ? Catalog::open(path) : Catalog::create(path);
        const qint64 games = catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
        // Has the same name as the first disk on purpose: only the id can tell which of the two a
        // hit lies on.
        const qint64 moreGames = catalog->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
        const qint64 tools = catalog->addDisk({0, QStringLiteral("Tools"), {}, {}, 0, {}});
        const auto addFile = [&](qint64 disk, const char *folder, const char *name, qint64 size, const char *stamp) {
            return catalog->addFile(
                {0, disk, QLatin1String(name), QLatin1String(folder), size, at(stamp), true, false, {}});
        };
        addFile(games, "A:\\DOCS\\", "README", 300, "1998-03-03T14:07:00");
        addFile(moreGames, "A:\\", "readme", 20, "1996-01-02T09:00:00");
        const qint64 archive = addFile(moreGames, "A:\\GAMES\\", "DOOM.ZIP", 5000, "1995-05-05T05:05:05");
        const qint64 otherArchive = addFile(tools, "A:\\", "ATOOL.ZIP", 10, "1990-01-01T00:00:00");
        ZipEntryRows entries(*catalog);
        // The entry's date is text, month first with a two-digit year: 05/06/04 is expected as
        // 2004-05-06, and 12/31/89 below as 1989-12-31. Of the two sizes, the column shows the
        // uncompressed one, 1000.
        ZipEntryRecord entry{0,
                             archive,
                             QStringLiteral("ReadMe"),
                             QStringLiteral("05/06/04"),
                             QStringLiteral("10:11:12"),
                             400,
                             1000,
                             QStringLiteral("Deflated"),
                             {},
                             true,
                             {}};
        ZipEntryRecord other = entry;
        other.FileID = otherArchive;
        other.ItemDate = QStringLiteral("12/31/89");
        // Equal to the size of the readme on the second Games disk, which gives the sorts by size
        // a tie.
        other.ItemUncompressed = 20;
        entries.insert({entry, other});
        // Must come before the search, which has to find both entries in the catalog.
        entries.flush();

        SearchResultModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setHits(findHits(*catalog, {QStringLiteral("readme"), SearchField::Name}), {}, catalog.get());
        QCOMPARE(model.headerData(SearchResultModel::Size, Qt::Horizontal).toString(), QStringLiteral("Size"));
        // Name | Folder | Size | Date | Disk | Archive; an entry lies in its archive's folder.
        const QString fileOnGames = "README | A:\\DOCS\\ | 300 | 1998-03-03T14:07:00 | Games | ";
        const QString fileOnMoreGames = "readme | A:\\ | 20 | 1996-01-02T09:00:00 | Games | ";
        const QString entryOnMoreGames = "ReadMe | A:\\GAMES\\ | 1000 | 2004-05-06T10:11:12 | Games | DOOM.ZIP";
        const QString entryOnTools = "ReadMe | A:\\ | 20 | 1989-12-31T10:11:12 | Tools | ATOOL.ZIP";
        // The order of the lines: "in file" before "on disk", then by archive or disk.
        QCOMPARE(rows(model), QStringList({entryOnTools, entryOnMoreGames, fileOnGames, fileOnMoreGames}));
        // Both Games rows read alike in the disk column, so the id is what proves that the last
        // row is the file of the second disk.
        QCOMPARE(model.hit(3).diskId, moreGames);

        // A descending sort is not the ascending one reversed: 1000 and 300 change places with the
        // two 20s, but the entry on Tools stays ahead of the file in both.
        const struct
        {
            // A column of -1 brings back the order of the lines.
            int column;
            Qt::SortOrder order;
            QStringList rows;
        } sorts[] = {
            // Equal sizes keep the order of their lines.
            {SearchResultModel::Size,
             Qt::AscendingOrder,
             {entryOnTools, fileOnMoreGames, fileOnGames, entryOnMoreGames}},
            {SearchResultModel::Size,
             Qt::DescendingOrder,
             {entryOnMoreGames, fileOnGames, entryOnTools, fileOnMoreGames}},
            {SearchResultModel::Date,
             Qt::AscendingOrder,
             {entryOnTools, fileOnMoreGames, fileOnGames, entryOnMoreGames}},
            {SearchResultModel::Folder,
             Qt::AscendingOrder,
             {entryOnTools, fileOnMoreGames, fileOnGames, entryOnMoreGames}},
            {SearchResultModel::Disk,
             Qt::DescendingOrder,
             {entryOnTools, entryOnMoreGames, fileOnGames, fileOnMoreGames}},
            {SearchResultModel::Archive,
             Qt::AscendingOrder,
             {fileOnGames, fileOnMoreGames, entryOnTools, entryOnMoreGames}},
            {SearchResultModel::Name,
             Qt::AscendingOrder,
             {entryOnTools, entryOnMoreGames, fileOnGames, fileOnMoreGames}},
            {-1, Qt::AscendingOrder, {entryOnTools, entryOnMoreGames, fileOnGames, fileOnMoreGames}},
        };
        // One model goes through all the sorts, so no result may depend on the one before. After
        // the sort by folder the file on the second Games disk stands ahead of the other Games
        // rows, yet the sort by disk must put it last again.
        for (const auto &sort : sorts) {
            model.sort(sort.column, sort.order);
            QCOMPARE(rows(model), sort.rows);
        }
        // The hits go with their rows.
        model.sort(SearchResultModel::Size, Qt::AscendingOrder);
        // Rows 0 and 1 both have size 20; the kind shows that the file, not the entry, is in row
        // 1.
        QCOMPARE(model.hit(1).diskId, moreGames);
        QCOMPARE(model.hit(1).kind, SearchHit::File);

        // A row gone from the catalog since shows its name and where it was found, nothing more.
        CatalogStatements::run(*catalog, QStringLiteral("DELETE FROM Files WHERE FileID = ?"), {archive});
        // Set again after the delete, so that the row is checked against the catalog as it now is.
        // The entry is still looked for in row 3, its place by size, although its size can no
        // longer be shown.
        model.setCatalog(catalog.get());
        QCOMPARE(rows(model).at(3), QStringLiteral("ReadMe |  |  |  |  | DOOM.ZIP"));
    }
};

QTEST_APPLESS_MAIN(TestSearchResultModel)
#include "tst_searchresultmodel.moc"
