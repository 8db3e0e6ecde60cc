/*
 * Prints listings to a recorder that keeps each drawing step as a line of text, then compares
 * those lines with the expected ones. Tests of the catalog-driven listing share one catalog,
 * filled once before the first test, and check row order, page counts and failures. Tests of the
 * layout build their pages straight from records, so they need no catalog. Positions carry the
 * meaning throughout: headings stand at y 250, rows start at y 800, and x 500 is the first column.
 */
#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "listings/listings.h"
#include "support/catalogfixtures.h"
#include "support/recordingprinter.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// QTest carries test data in QVariant, so both types must be known to the meta-type system before
// they can be used in addColumn and QFETCH.
Q_DECLARE_METATYPE(ListingPages)
Q_DECLARE_METATYPE(Listing)

namespace {

// The three steps that open a page, in drawing order. They are compared as whole strings, so a
// change of width or position in the layout must be made here too.
const QStringList rules = {QStringLiteral("line width 6"), QStringLiteral("line 500,200 11740,200"),
                           QStringLiteral("line 500,550 11740,550")};

// Returns the steps of a whole print job in the order they were drawn.
QStringList print(const ListingPages &listing)
{
    RecordingPrintTarget printer;
    // The page from selectPrinter() is a temporary that lives until the end of this statement,
    // which covers the whole job.
    printListing(listing, *printer.selectPrinter());
    return printer.steps;
}

// The texts that stand at x in the rows (below the headings), in order.
QStringList column(const QStringList &steps, int x)
{
    QStringList texts;
    // The first capture is y and the second the text: with x 500, "text 500,1150 A:\BAD.DAT" gives
    // 1150 and "A:\BAD.DAT". The comma after x keeps 500 from matching a longer number such as
    // 5000.
    const QRegularExpression cell(QStringLiteral("^text %1,(\\d+) (.*)$").arg(x));
    for (const QString &step : steps) {
        const QRegularExpressionMatch match = cell.match(step);
        // The first row stands at y 800 and headings at 250, so "text 500,250 Disk Name" is
        // dropped here.
        if (match.hasMatch() && match.captured(1).toInt() >= 800) {
            texts.append(match.captured(2));
        }
    }
    return texts;
}

} // namespace

class TestListings final : public QObject
{
    Q_OBJECT

private:
    // Declared before the catalog, so that it is destroyed after it and the catalog is closed
    // before its folder is removed.
    QTemporaryDir m_dir;
    // Shared by the tests that only print from it; the test that drops a table makes a catalog of
    // its own.
    std::unique_ptr<Catalog> m_catalog;
    qint64 m_bigDisk = 0;
    qint64 m_archive = 0;
    // The big disk's file names by size, the order of the file grid's size column.
    QStringList m_bySize;

private Q_SLOTS:
    // "small" holds an archive with three logged entries; "big" holds 600 files, more than two of
    // the pages the listing reads them in, logged in an order that is not their order by size.
    void initTestCase()
    {
        m_catalog = Catalog::create(m_dir.filePath(QStringLiteral("voldex.mdb")));
        Catalog &catalog = *m_catalog;
        // Added before "big", so the listing by disk name, which expects "big" first, cannot pass
        // by keeping the order of adding.
        const qint64 small = catalog.addDisk({0, QStringLiteral("small"), QStringLiteral("3½"), {}, 12, {}});
        m_bigDisk = catalog.addDisk({0, QStringLiteral("big"), {}, {}, 0, {}});
        m_archive = catalog.addFile({0, small, QStringLiteral("A.ZIP"), QStringLiteral("A:\\"), 9, {}, true, true, {}});
        // The names are out of alphabetical order, which tells entries printed as logged from
        // entries sorted by name.
        for (const char *entry : {"Z.TXT", "B.TXT", "M.TXT"}) {
            addZipEntry(catalog, {0, m_archive, QLatin1String(entry), {}, {}, 1, 2, QStringLiteral("Stored"), {}});
        }
        // One transaction groups the 600 inserts into a single commit.
        QVERIFY(catalog.database().transaction());
        for (int n = 0; n < 600; ++n) {
            // 7 and 600 have no common factor, so each size from 0 to 599 occurs exactly once and
            // the order by size has no ties. For example, F1 has size 7 and F86 has 602 % 600 = 2.
            const int size = (n * 7) % 600;
            catalog.addFile(
                {0, m_bigDisk, QStringLiteral("F%1").arg(n), QStringLiteral("A:\\"), size, {}, true, false, {}});
        }
        QVERIFY(catalog.database().commit());
        for (int size = 0; size < 600; ++size) {
            // n * 7 = size (mod 600), n = size * 343 (mod 600), since 7 * 343 = 2401 = 1 (mod 600).
            m_bySize.append(QStringLiteral("A:\\F%1").arg((size * 343) % 600));
        }
    }

    // The heading column holds the text expected at 500,250, and rows the texts expected in the
    // first column from top to bottom over all pages.
    void catalogListing_printsTheRequestedRows_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<bool>("bySize");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("diskette catalog, by disk name")
            << Listing::DisketteCatalog << false << "Disk Name" << QStringList{"big", "small"} << 1;
        QStringList logged;
        for (int n = 0; n < 600; ++n) {
            logged.append(QStringLiteral("A:\\F%1").arg(n));
        }
        // 600 rows, 38 a page.
        QTest::newRow("a disk's files as logged")
            << Listing::CurrentDiskFiles << false << "Files on \"big\"" << logged << 16;
        QTest::newRow("a disk's files by size")
            << Listing::CurrentDiskFiles << true << "Files on \"big\"" << m_bySize << 16;
        QTest::newRow("an archive's entries as logged")
            << Listing::CurrentZipFiles << false << "\"A.ZIP\"" << QStringList{"Z.TXT", "B.TXT", "M.TXT"} << 1;
    }

    void catalogListing_printsTheRequestedRows()
    {
        QFETCH(Listing, listing);
        QFETCH(bool, bySize);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        QFETCH(int, pages);
        // Both ids are passed whatever the listing, so a listing that used the wrong one would
        // show other rows or fail.
        const ListingRequest request{listing, m_bigDisk, bySize ? FileOrder::FileSize : FileOrder::Natural, m_archive};
        RecordingPrintTarget printer;
        const ListingOutcome outcome = CatalogListing(*m_catalog, request).print(*printer.selectPrinter());

        QVERIFY(outcome.failure.isEmpty());
        QCOMPARE(outcome.rows, rows.size());
        QCOMPARE(outcome.pages, pages);
        // The step stands between two pages, so there is one fewer than pages: 600 rows fill 15
        // pages with 570 and leave 30 for the 16th, which makes 15 breaks.
        QCOMPARE(printer.steps.count(QStringLiteral("new page")), pages - 1);
        // The count matches whole steps, so a page without its heading and a page with it twice
        // both fail.
        QCOMPARE(printer.steps.count(QStringLiteral("text 500,250 ") + heading), pages);
        QCOMPARE(column(printer.steps, 500), rows);
        QCOMPARE(printer.steps.constLast(), QStringLiteral("end"));
    }

    void catalogListing_refusesWhatIsNotInTheCatalog_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::newRow("a disk's files") << Listing::CurrentDiskFiles;
        QTest::newRow("an archive's entries") << Listing::CurrentZipFiles;
    }

    void catalogListing_refusesWhatIsNotInTheCatalog()
    {
        QFETCH(Listing, listing);
        // The constructor itself must throw: print() is not called, so the refusal comes before a
        // printer is asked for. The 999 stands for both disk and archive, so either listing meets
        // an unknown id.
        QVERIFY_THROWS_EXCEPTION(CatalogError, CatalogListing(*m_catalog, {listing, 999, FileOrder::Natural, 999}));
    }

    // The rows that cannot be read once the job has started end it, under its heading, with the
    // engine's text.
    void catalogListing_endsTheJobWhenItsRowsCannotBeRead()
    {
        QTemporaryDir dir;
        const std::unique_ptr<Catalog> catalog = Catalog::create(dir.filePath(QStringLiteral("voldex.mdb")));
        const qint64 disk = catalog->addDisk({0, QStringLiteral("gone"), {}, {}, 0, {}});
        catalog->addFile({0, disk, QStringLiteral("F"), QStringLiteral("A:\\"), 1, {}, true, false, {}});
        // Made while the Files table still exists, so the constructor succeeds and the failure can
        // only come from print().
        const CatalogListing listing(*catalog, {Listing::CurrentDiskFiles, disk, FileOrder::Natural, 0});
        QSqlQuery drop(catalog->database());
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE Files")));

        RecordingPrintTarget printer;
        const ListingOutcome outcome = listing.print(*printer.selectPrinter());
        QVERIFY(!outcome.failure.isEmpty());
        QCOMPARE(outcome.rows, 0);
        // The page was begun and its heading drawn before the rows were read, so it counts
        // although no row is on it.
        QCOMPARE(outcome.pages, 1);
        QVERIFY(printer.steps.contains(QStringLiteral("text 500,250 Files on \"gone\"")));
        QVERIFY(column(printer.steps, 500).isEmpty());
        // The job is closed after a failure as after a success.
        QCOMPARE(printer.steps.constLast(), QStringLiteral("end"));
    }

    void everyListing_printsItsHeadingsAndColumns_data()
    {
        QTest::addColumn<ListingPages>("listing");
        // Holds just the steps between "bold italic on" and "end"; the test adds what the listings
        // have in common.
        QTest::addColumn<QStringList>("headingsAndRows");
        // Prints as "05-Mar-94 14:07:09", with a two-digit day and year.
        const QDateTime stamp(QDate(1994, 3, 5), QTime(14, 7, 9));

        // The number is grouped by thousands, 1234 becoming "1,234", and the bold italic ends
        // before the first row.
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
        // A path that would reach the size (45 characters of 120 twips and the gap from 500 on) has
        // a line of its own, the rest of its row below; one a character shorter stays beside them.
        const QString wide = QStringLiteral("A:\\GAMES\\ID SOFTWARE\\DOOM 2\\MASTER\\");
        // With its folder, VIRGIL.WAD is 45 characters long and ends at 500 + 45 * 120 = 5900, too
        // close to the size at 6000; VIRGIL.WA ends at 5780. The first file therefore takes the
        // lines at 800 and 1150, and the second starts at 1500.
        QTest::newRow("current disk's deep files")
            << diskFilesListing(QStringLiteral("Deep"),
                                {{1, 1, QStringLiteral("VIRGIL.WAD"), wide, 10, stamp, true, false, {}},
                                 {2, 1, QStringLiteral("VIRGIL.WA"), wide, 20, stamp, true, false, {}}})
            << QStringList{"text 500,250 Files on \"Deep\"",
                           "text 6000,250 Size",
                           "text 8000,250 Date & Time",
                           "bold italic off",
                           "text 500,800 " + wide + "VIRGIL.WAD",
                           "text 6000,1150 10",
                           "text 8000,1150 05-Mar-94 14:07:09",
                           "text 500,1500 " + wide + "VIRGIL.WA",
                           "text 6000,1500 20",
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
        // Whole lists are compared, so an extra, missing or misplaced step fails as well as a
        // wrong text.
        QCOMPARE(print(listing), expected);
    }

    void rows_breakIntoPagesOf38_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::newRow("no rows: the heading alone") << 0 << QList<int>{0};
        QTest::newRow("one row") << 1 << QList<int>{1};
        // The break comes right after the 38th row, whether or not another follows. The number of
        // pages is thus rows / 38 rounded down, plus one: 0 rows give 1, 38 and 39 give 2, 77 give
        // 3.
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
        // Drops the font step at the start and "end" at the back, then cuts the rest at the page
        // breaks. The separator includes both line ends, so a break is found only between two
        // other steps, and the pieces hold no trace of it.
        const QStringList pages =
            steps.mid(1, steps.size() - 2).join(QLatin1Char('\n')).split(QStringLiteral("\nnew page\n"));
        QCOMPARE(pages.size(), rowsPerPage.size());
        // Runs on over the pages, so a row lost or printed twice at a break shows up as a wrong
        // name.
        int row = 0;
        for (int page = 0; page < pages.size(); ++page) {
            const QStringList lines = pages.at(page).split(QLatin1Char('\n'));
            // Every page starts with the rules and the headings.
            QCOMPARE(lines.mid(0, 3), rules);
            QCOMPARE(lines.at(3), QStringLiteral("bold italic on"));
            // The pattern asks for D and digits, which leaves out the "Disk Name" heading at the
            // same x.
            const QStringList names = lines.filter(QRegularExpression(QStringLiteral("^text 500,\\d+ D\\d+$")));
            QCOMPARE(names.size(), rowsPerPage.at(page));
            for (int n = 0; n < names.size(); ++n) {
                // The y starts again at 800 on each page and grows by 350 a row, so the 38th row
                // stands at 800 + 350 * 37 = 13750.
                QCOMPARE(names.at(n), QStringLiteral("text 500,%1 D%2").arg(800 + 350 * n).arg(++row));
            }
        }
    }
};

// No test here needs a window, so a main without a GUI application is enough. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestListings)
#include "tst_listings.moc"
