/*
 * Drives the window of duplicates by mouse and keyboard over a small catalog of two disks.
 * FindDuplicates shows the window modally, so the checks inside it run as callbacks while it is
 * open, and the checks of the session's current disk and file follow once the call has returned.
 * The two tests that go to a copy begin with the other disk current, so that the move can be seen.
 */
#include "search/windows/duplicateswindow.h"
#include "support/catalogfixtures.h"
#include "support/modalscript.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"

#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// Games holds README and DOOM.ZIP with its entry setup.exe; Tools holds readme and SETUP.EXE of
// the same sizes, and a file of its own. Games is current.
struct DuplicatesFixture : SessionFixture
{
    DuplicatesFixture()
    {
        games = addDisk(QStringLiteral("Games"));
        addFile(games, QStringLiteral("README"), 10);
        archive = addFile(games, QStringLiteral("DOOM.ZIP"), 500, {}, true);
        ZipEntryRecord entry;
        entry.FileID = archive;
        entry.ItemFileName = QStringLiteral("setup.exe");
        entry.ItemUncompressed = 300;
        setupEntry = addZipEntry(catalog(), entry);
        tools = addDisk(QStringLiteral("Tools"));
        addFile(tools, QStringLiteral("ONLY.TXT"), 10);
        toolsReadme = addFile(tools, QStringLiteral("readme"), 10);
        addFile(tools, QStringLiteral("SETUP.EXE"), 300);
        session.openViews();
        session.DiskData.setCurrentRow(session.DiskData.rowOf(games));
    }

    qint64 games = 0, tools = 0, archive = 0, setupEntry = 0, toolsReadme = 0;
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
};

// Flattens the tree to text, with each copy indented under its group. Columns 4 and 5 are joined
// without a space, so an entry reads A:\DOOM.ZIP and a file, whose column 5 is empty, only A:\.
QStringList linesOf(const QTreeWidget *tree)
{
    QStringList lines;
    for (int group = 0; group < tree->topLevelItemCount(); ++group) {
        const QTreeWidgetItem *item = tree->topLevelItem(group);
        lines.append(item->text(0) + QLatin1Char(' ') + item->text(1));
        for (int copy = 0; copy < item->childCount(); ++copy) {
            const QTreeWidgetItem *line = item->child(copy);
            lines.append(QStringLiteral("  ") + line->text(3) + QLatin1Char(' ') + line->text(4) + line->text(5));
        }
    }
    return lines;
}

} // namespace

class TestDuplicatesWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheGroups_andADoubleClickGoesToTheFile()
    {
        DuplicatesFixture fixture;
        QVERIFY(whileModal<DuplicatesWindow>(
            [&] { FindDuplicates(fixture.session, fixture.main.get()); },
            [&](DuplicatesWindow &window) {
                auto *tree = child<QTreeWidget>(&window, "GroupList");
                // Both groups have two copies, so their names decide the order. DOOM.ZIP and
                // ONLY.TXT are missing because each is on one disk only.
                QCOMPARE(linesOf(tree), (QStringList{"README 10", "  Games A:\\", "  Tools A:\\", "setup.exe 300",
                                                     "  Games A:\\DOOM.ZIP", "  Tools A:\\"}));
                QVERIFY(!child<QPushButton>(&window, "btnGoto")->isEnabled());
                QTreeWidgetItem *readme = tree->topLevelItem(0)->child(1);
                // visualItemRect gives viewport coordinates, so the clicks are sent to the
                // viewport and not to the tree itself.
                const QPoint point = tree->visualItemRect(readme).center();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
                QVERIFY(child<QPushButton>(&window, "btnGoto")->isEnabled());
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
                QVERIFY(!window.isVisible());
            }));
        // The fixture made Games current, so finding Tools and its readme here shows that the
        // double click moved the session.
        QCOMPARE(fixture.session.DiskData.current().ID, fixture.tools);
        QCOMPARE(fixture.session.FileData.current().FileID, fixture.toolsReadme);
    }

    void enterOnAnEntry_opensItsArchiveOnIt()
    {
        DuplicatesFixture fixture;
        // The entry lies on Games, so Tools is made current first; otherwise the last check would
        // hold without any move.
        fixture.session.DiskData.setCurrentRow(fixture.session.DiskData.rowOf(fixture.tools));
        ModalScript script;
        script
            .then("DuplicatesWindow",
                  [](QWidget &window) {
                      auto *tree = child<QTreeWidget>(&window, "GroupList");
                      tree->setFocus();
                      // Group 1 is setup.exe and its child 0 the copy on Games, the entry inside
                      // DOOM.ZIP; child 1 is a plain file.
                      tree->setCurrentItem(tree->topLevelItem(1)->child(0));
                      QTest::keyClick(tree, Qt::Key_Return);
                  })
            .then("ZipForm", [&fixture](QWidget &form) {
                QCOMPARE(form.windowTitle(), QStringLiteral("Zip Info for DOOM.ZIP"));
                auto *grid = child<QTableView>(&form, "grdZip");
                // Only the row of the current cell matters, so column 0 is read whichever column
                // that cell is in.
                QCOMPARE(grid->model()->data(grid->model()->index(grid->currentIndex().row(), 0)).toString(),
                         QStringLiteral("setup.exe"));
                QCOMPARE(fixture.session.FileData.current().FileID, fixture.archive);
                child<QPushButton>(&form, "btnDone")->click();
            });
        FindDuplicates(fixture.session, fixture.main.get());
        QVERIFY(script.done());
        QCOMPARE(fixture.session.DiskData.current().ID, fixture.games);
    }

    // An entry's CRC shows in the CRC column, on its group's line and on its own; a file's has none.
    void theCrcColumn_showsTheEntrysCrc()
    {
        DuplicatesFixture fixture;
        QSqlQuery crc(fixture.catalog().database());
        // The fixture writes the entry without a CRC, so it is set here by the entry's ID. The
        // value has six hexadecimal digits and the window pads it to eight, 00BEEF01.
        QVERIFY(crc.prepare(QStringLiteral("UPDATE ZipInfo SET ItemCRC = ? WHERE ItemID = ?")));
        crc.addBindValue(qint64(0xBEEF01));
        crc.addBindValue(fixture.setupEntry);
        QVERIFY(crc.exec());
        QVERIFY(whileModal<DuplicatesWindow>([&] { FindDuplicates(fixture.session, fixture.main.get()); },
                                             [&](DuplicatesWindow &window) {
                                                 auto *tree = child<QTreeWidget>(&window, "GroupList");
                                                 const int column = tree->columnCount() - 1;
                                                 QCOMPARE(tree->headerItem()->text(column), QStringLiteral("CRC"));
                                                 const QTreeWidgetItem *setup = tree->topLevelItem(1);
                                                 QCOMPARE(setup->text(0), QStringLiteral("setup.exe"));
                                                 QCOMPARE(setup->text(column), QStringLiteral("00BEEF01"));
                                                 QCOMPARE(setup->child(0)->text(column), QStringLiteral("00BEEF01"));
                                                 // SETUP.EXE on Tools has no CRC but still matches
                                                 // the entry; its own cell stays empty while the
                                                 // group shows the known one.
                                                 QCOMPARE(setup->child(1)->text(column), QString());
                                                 QCOMPARE(tree->topLevelItem(0)->text(column), QString());
                                             }));
    }
};

QTEST_MAIN(TestDuplicatesWindow)
#include "tst_duplicateswindow.moc"
