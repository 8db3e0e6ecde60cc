/*
 * Checks the model that shows search hits as lines of text. Hits are gathered in a SearchHits,
 * handed over with setHits() and read back in two ways: as the text of column 0 and as the hit
 * behind a row. The tests pin the format of a line, the order of the lines and the link from each
 * row to its own hit. Ids given in the order of insertion make that link checkable where texts
 * differ only in case.
 */
#include "search/searchresultmodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

SearchHit fileHit(const QString &name, const QString &disk, qint64 fileId = 0)
{
    return {SearchHit::File, name, disk, 1, fileId, 0};
}

// The id goes into itemId here and the file id is fixed at 7, so a test that tells hits apart
// reads itemId for an entry and fileId for a file.
SearchHit entryHit(const QString &name, const QString &archive, qint64 itemId = 0)
{
    return {SearchHit::ZipEntry, name, archive, 1, 7, itemId};
}

SearchHits hitsOf(const QList<SearchHit> &list)
{
    SearchHits hits;
    for (const SearchHit &hit : list) {
        hits.append(hit);
    }
    return hits;
}

QStringList lines(const QAbstractItemModel &model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown.append(model.data(model.index(row, 0)).toString());
    }
    return shown;
}

} // namespace

class TestSearchResultModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultLine_data()
    {
        QTest::addColumn<SearchHit>("hit");
        QTest::addColumn<QString>("line");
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
        // The leading :: reaches the free function; without it the name would find this slot.
        QCOMPARE(::resultLine(hit), line);
    }

    void lines_sortIgnoringCase_andKeepTheirHits()
    {
        SearchResultModel model;
        // Attached before setHits(), so the tester follows the filling and the later clear() too,
        // and reports a broken model rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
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
        // The ids number the hits in the order they were passed in, so this list shows how the
        // sort moved them: the hit passed fourth comes first.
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
            // 7919 and 60000 share no factor, so the remainder takes each value once per half: i =
            // 1 and i = 60001 both give 7919, as N07919 and n07919. Leading zeros to five digits
            // make text order equal number order.
            const QString name = QStringLiteral("N%1").arg(qint64(i) * 7919 % names, 5, 10, QLatin1Char('0'));
            hits.append(SearchHit::File, i < names ? name : name.toLower(), disk, 1, i, 0);
        }
        SearchResultModel model;
        model.setHits(std::move(hits));
        QCOMPARE(model.rowCount(), 2 * names);
        // Rows 2k and 2k + 1 hold name k, capitals first because they were added first. Row 1 is
        // n00000 with id 60000: 60000 * 7919 % 60000 is 0, and the id is not below names.
        for (int row = 0; row < model.rowCount(); ++row) {
            const SearchHit hit = model.hit(row);
            const QString name = QStringLiteral("N%1").arg(row / 2, 5, 10, QLatin1Char('0'));
            QCOMPARE(hit.name, row % 2 == 0 ? name : name.toLower());
            QCOMPARE(hit.fileId * 7919 % names, row / 2);
            QCOMPARE(hit.fileId < names, row % 2 == 0);
        }
    }
};

QTEST_APPLESS_MAIN(TestSearchResultModel)
#include "tst_searchresultmodel.moc"
