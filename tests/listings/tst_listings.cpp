#include "listings/listings.h"
#include "support/recordingprinter.h"

#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(ListingPages)

namespace {

const QStringList rules = {QStringLiteral("line width 6"), QStringLiteral("line 500,200 11740,200"),
                           QStringLiteral("line 500,550 11740,550")};

QStringList print(const ListingPages &listing)
{
    RecordingPrintTarget printer;
    printListing(listing, *printer.selectPrinter());
    return printer.steps;
}

} // namespace

class TestListings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyListing_printsItsHeadingsAndColumns_data()
    {
        QTest::addColumn<ListingPages>("listing");
        QTest::addColumn<QStringList>("headingsAndRows");
        const QDateTime stamp(QDate(1994, 3, 5), QTime(14, 7, 9));

        QTest::newRow("diskette catalog")
            << disketteCatalogListing(
                   {{1, QStringLiteral("Games"), QStringLiteral("5¼"), QStringLiteral("1.2 MB"), 1234, {}}})
            << QStringList{"text 500,250 Disk Name", "text 6000,250 Format",
                           "text 7300,250 Capacity", "text 9200,250 Kbs Available",
                           "bold italic off",        "text 500,800 Games",
                           "text 6000,800 5¼",       "text 7300,800 1.2 MB",
                           "text 9200,800 1,234"};
        // A time stamp that cannot be formatted is left out; the rest of the row and the next
        // rows still print.
        QTest::newRow("current disk's files")
            << diskFilesListing(
                   QStringLiteral("Games 1"),
                   {{1, 1, QStringLiteral("DOOM.ZIP"), QStringLiteral("A:\\GAMES\\"), 2048, stamp, true, true, {}},
                    {2, 1, QStringLiteral("BAD.DAT"), QStringLiteral("A:\\"), 0, {}, true, false, {}},
                    {3, 1, QStringLiteral("X"), QStringLiteral("A:\\"), 1, stamp, true, false, {}}})
            << QStringList{"text 500,250 Files on \"Games 1\"",
                           "text 6000,250 Size",
                           "text 8000,250 Date & Time",
                           "bold italic off",
                           "text 500,800 A:\\GAMES\\DOOM.ZIP",
                           "text 6000,800 2,048",
                           "text 8000,800 05-Mar-94 14:07:09",
                           "text 500,1150 A:\\BAD.DAT",
                           "text 6000,1150 0",
                           "text 500,1500 A:\\X",
                           "text 6000,1500 1",
                           "text 8000,1500 05-Mar-94 14:07:09"};
        // The sizes stand 200 twips right of their headings.
        QTest::newRow("current ZIP's files")
            << zipFilesListing(QStringLiteral("DOOM.ZIP"), {{1,
                                                             7,
                                                             QStringLiteral("DOOM.WAD"),
                                                             QStringLiteral("03/05/94"),
                                                             QStringLiteral("14:07:09"),
                                                             1234567,
                                                             2345678,
                                                             QStringLiteral("Deflated"),
                                                             {}}})
            << QStringList{"text 500,250 \"DOOM.ZIP\"", "text 2800,250 Date",         "text 4000,250 Time",
                           "text 5200,250 Compressed",  "text 7200,250 Uncompressed", "text 9500,250 Method",
                           "bold italic off",           "text 500,800 DOOM.WAD",      "text 2800,800 03/05/94",
                           "text 4000,800 14:07:09",    "text 5400,800 1,234,567",    "text 7400,800 2,345,678",
                           "text 9500,800 Deflated"};
    }

    void everyListing_printsItsHeadingsAndColumns()
    {
        QFETCH(ListingPages, listing);
        QFETCH(QStringList, headingsAndRows);
        const QStringList expected = QStringList{QStringLiteral("font Arial 12")} + rules +
                                     QStringList{QStringLiteral("bold italic on")} + headingsAndRows +
                                     QStringList{QStringLiteral("end")};
        QCOMPARE(print(listing), expected);
    }

    void rows_breakIntoPagesOf38_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::newRow("no rows: the heading alone") << 0 << QList<int>{0};
        QTest::newRow("one row") << 1 << QList<int>{1};
        QTest::newRow("38 rows and a page with only the heading") << 38 << QList<int>{38, 0};
        QTest::newRow("39 rows over two pages") << 39 << QList<int>{38, 1};
        QTest::newRow("77 rows over three pages") << 77 << QList<int>{38, 38, 1};
    }

    void rows_breakIntoPagesOf38()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        QList<DiskRecord> disks;
        for (int n = 1; n <= rows; ++n) {
            disks.append({n, QStringLiteral("D%1").arg(n), {}, {}, 0, {}});
        }
        const QStringList steps = print(disketteCatalogListing(disks));
        QCOMPARE(steps.constLast(), QStringLiteral("end"));
        const QStringList pages =
            steps.mid(1, steps.size() - 2).join(QLatin1Char('\n')).split(QStringLiteral("\nnew page\n"));
        QCOMPARE(pages.size(), rowsPerPage.size());
        int row = 0;
        for (int page = 0; page < pages.size(); ++page) {
            const QStringList lines = pages.at(page).split(QLatin1Char('\n'));
            // Every page starts with the rules and the headings.
            QCOMPARE(lines.mid(0, 3), rules);
            QCOMPARE(lines.at(3), QStringLiteral("bold italic on"));
            const QStringList names = lines.filter(QRegularExpression(QStringLiteral("^text 500,\\d+ D\\d+$")));
            QCOMPARE(names.size(), rowsPerPage.at(page));
            for (int n = 0; n < names.size(); ++n) {
                QCOMPARE(names.at(n), QStringLiteral("text 500,%1 D%2").arg(800 + 350 * n).arg(++row));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestListings)
#include "tst_listings.moc"
