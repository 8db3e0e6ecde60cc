/*
 * Opens the statistics window on a prepared catalog and reads its figures from the labels, then
 * checks its layout on made-up figures. The first and last tests go through ShowStatistics and
 * whileModal, which runs a script while the modal window is up; the layout test builds DiskGraph
 * directly and needs no session.
 */
#include "catalog/catalog.h"
#include "listings/statistics.h"
#include "listings/windows/diskgraph.h"
#include "platform/countformat.h"
#include "support/catalogfixtures.h"
#include "support/modalscript.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Object names of the value labels, used both to find each label and as the keys of the values
// read.
const char *const valueNames[] = {"TotalDisks", "TotalFiles", "TotalZips", "TotalArchives",
                                  "SpaceUsed",  "SpaceAvl",   "MDBPath",   "MDBSize"};

} // namespace

class TestDiskGraph final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showStatistics_showsTheCatalogsFigures()
    {
        QString folder;
        // The folder and the DatabasePath setting are made in the callback given to the fixture,
        // so they are in place before the test takes up its session. The mixed case in the
        // folder's name matters for the path checked below.
        SessionFixture fixture([&folder](SessionFixture &unread) {
            folder = unread.home.filePath(QStringLiteral("Catalogs/MINE"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(unread.writeSetting(QStringLiteral("Paths"), QStringLiteral("DatabasePath"), folder));
        });
        Session &session = fixture.session;
        Catalog &catalog = fixture.catalog();
        const qint64 disk = fixture.addDisk(QStringLiteral("old"), {}, QStringLiteral("360 KB"));
        fixture.addDisk(QStringLiteral("new"), {}, QStringLiteral("1.2 MB"));
        const qint64 archive = fixture.addFile(disk, QStringLiteral("A.ZIP"), 1, {}, true);
        // Three entries in one archive, so that the count of entries and the count of archives
        // differ.
        for (const char *entry : {"ONE", "TWO", "THREE"}) {
            addZipEntry(catalog, {0, archive, QLatin1String(entry), {}, {}, 1, 1, {}, {}});
        }
        session.openViews();

        // The value labels are read as soon as the window is shown; then "&Ok" is pressed.
        QString title;
        QMap<QString, QString> values;
        // The texts are copied out while the window is open, as its labels cannot be relied on
        // once ShowStatistics has returned. The click ends the modal loop; without it the test
        // would hang in there.
        QVERIFY(whileModal<DiskGraph>([&session] { ShowStatistics(session, nullptr); },
                                      [&](DiskGraph &window) {
                                          title = window.windowTitle();
                                          for (const char *name : valueNames) {
                                              values.insert(QLatin1String(name), child<QLabel>(&window, name)->text());
                                          }
                                          child<QPushButton>(&window, "btnDone")->click();
                                      }));

        QCOMPARE(title, QStringLiteral("Statistics"));
        QCOMPARE(values.value(QStringLiteral("TotalDisks")), QStringLiteral("2"));
        QCOMPARE(values.value(QStringLiteral("TotalFiles")), QStringLiteral("1"));
        // TotalZips shows the entries inside archives, 3 here, and TotalArchives the archive
        // files, 1.
        QCOMPARE(values.value(QStringLiteral("TotalZips")), QStringLiteral("3"));
        QCOMPARE(values.value(QStringLiteral("TotalArchives")), QStringLiteral("1"));
        QCOMPARE(values.value(QStringLiteral("SpaceUsed")), QStringLiteral("1,539"));
        QCOMPARE(values.value(QStringLiteral("SpaceAvl")), QStringLiteral("0"));
        // The window shows the path in lower case: "Catalogs/MINE" appears as "catalogs/mine".
        QCOMPARE(values.value(QStringLiteral("MDBPath")), folder.toLower());
        QCOMPARE(values.value(QStringLiteral("MDBSize")), formatCount(QFileInfo(session.settings.CatalogPath).size()));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The window fits its lines whatever the font and however long the path: no text is cut and no
    // two lines lie over each other.
    void largerFont_longPath_nothingClippedOrOverlapping_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("the system font") << 1.0;
        QTest::newRow("twice as large") << 2.0;
    }

    void largerFont_longPath_nothingClippedOrOverlapping()
    {
        QFETCH(qreal, scale);
        // The font belongs to the whole application, so it is kept here and put back at the end
        // for the tests that follow.
        const QFont before = QApplication::font();
        QFont larger = before;
        larger.setPointSizeF(before.pointSizeF() * scale);
        QApplication::setFont(larger);
        // Long numbers and a long path make the lines as wide as they are likely to get.
        CatalogStatistics figures;
        figures.totalDisks = 123456789;
        figures.totalZips = 9876543210;
        figures.databasePath = QStringLiteral("/home/someone/a/rather/deep/folder/of/catalogs/kept/for/years");
        figures.databaseSize = 1234567890123;
        DiskGraph window(figures, 96);
        window.show();
        // Positions and sizes are read once the window is really shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(clippedTexts(window), QStringList());
        const QList<QLabel *> labels = window.findChildren<QLabel *>();
        // Starting the inner loop at one + 1 compares each pair once and no label with itself.
        for (qsizetype one = 0; one < labels.size(); ++one) {
            for (qsizetype other = one + 1; other < labels.size(); ++other) {
                // Label positions are relative to their parents, so they are mapped to the window
                // before being compared.
                const QRect a(labels.at(one)->mapTo(&window, QPoint()), labels.at(one)->size());
                const QRect b(labels.at(other)->mapTo(&window, QPoint()), labels.at(other)->size());
                QVERIFY2(!a.intersects(b),
                         qPrintable(labels.at(one)->text() + QStringLiteral(" / ") + labels.at(other)->text()));
            }
        }
        QApplication::setFont(before);
    }

    // With nothing catalogued no DiskGraph appears, and whileModal then returns false.
    void emptyCatalog_opensNothing()
    {
        SessionFixture fixture;
        fixture.session.openViews();
        QVERIFY(!whileModal<DiskGraph>([&fixture] { ShowStatistics(fixture.session, nullptr); }));
    }
};

// The window is made of widgets, so unlike a test without a GUI this one needs the full
// application object.
QTEST_MAIN(TestDiskGraph)
#include "tst_diskgraph.moc"
