#include "catalog/statements.h"
#include "platform/privateprofile.h"
#include "search/windows/searchresults.h"
#include "search/windows/startsearch.h"
#include "shell/windows/main.h"
#include "support/catalogfixtures.h"
#include "support/modalscript.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

using Box = ScriptedMessageBox::Shown;

// A row's cells as the list shows them.
QStringList cells(const QTableView *list, int row)
{
    // Goes through the delegate because the raw data is not the text on screen: a size of 1000 is
    // shown as "1,000" once the list's locale has formatted it.
    const auto *delegate = static_cast<const QStyledItemDelegate *>(list->itemDelegate());
    QStringList shown;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        shown.append(delegate->displayText(list->model()->index(row, column).data(), list->locale()));
    }
    return shown;
}

// Each row's name, disk and archive (empty for a file): "README | Games | ".
QStringList lines(const QTableView *list)
{
    // The archive cell of a file is empty but still joined, which leaves the trailing separator
    // that the expected strings contain.
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QStringList shownCells = cells(list, row);
        shown.append(QStringList{shownCells.at(SearchResultModel::Name), shownCells.at(SearchResultModel::Disk),
                                 shownCells.at(SearchResultModel::Archive)}
                         .join(QStringLiteral(" | ")));
    }
    return shown;
}

// The point is in viewport coordinates, so mouse events that use it must go to list->viewport(),
// not to the list itself. The row counts as the list currently shows it, after any sorting.
QPoint rowPoint(const QTableView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// Finds the button by its object name, not its caption. Clicking a disabled button does nothing,
// so tests that care about the enabled state check it separately.
void click(QWidget &window, const char *button)
{
    child<QPushButton>(&window, button)->click();
}

// Types the text into NewSearch and presses Enter in the text box, or picks "In file name" and
// presses Enter on that option.
std::function<void(QWidget &)> enter(const QString &text, bool byName)
{
    // Captures by value, since the returned step runs long after this call and its arguments are
    // gone.
    return [text, byName](QWidget &dialog) {
        auto *box = child<QLineEdit>(&dialog, "SearchText");
        QTest::keyClicks(box, text);
        // Relies on "In file description" being checked when the dialog opens; nothing here
        // selects it.
        if (!byName) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        // Both options carry the object name "sText", so they are told apart only by their order:
        // 0 is the description, 1 the file name.
        QRadioButton *option = dialog.findChildren<QRadioButton *>(QStringLiteral("sText")).at(1);
        option->click();
        // click() checks the option but does not move the keyboard focus, which would otherwise
        // stay where it was.
        option->setFocus();
        QTest::keyClick(option, Qt::Key_Return);
    };
}

// Steps that several scripts share. Each one presses the button that leaves its window, so the
// script can go on to the next.
const std::function<void(QWidget &)> newFind = [](QWidget &type) { click(type, "NewFind"); };
const std::function<void(QWidget &)> continueSearch = [](QWidget &type) { click(type, "ContSearch"); };
const std::function<void(QWidget &)> done = [](QWidget &results) { click(results, "btnDone"); };

} // namespace

// Three disks in the disk view's order: Games (README of 20 bytes, and DOOM.ZIP whose entries
// are logged, each of 1000 bytes), another Games (A:\DOCS\README of 300 bytes) and Tools (B.TXT, then A.TXT). Tools is
// current, its files by name.
struct SearchFixture : SessionFixture
{
    SearchFixture()
    {
        // The sound settings must be in the file before readSettings() reads it. Tests then
        // recognise each event by its file name in the list of sounds played.
        const QString ini = session.settingsPath();
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("NewSearch"), QStringLiteral("new.wav"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("NotFound"), QStringLiteral("none.wav"));
        session.readSettings();
        games = addDisk(QStringLiteral("Games"));
        readme = addFile(games, QStringLiteral("README"), 20, QDateTime(QDate(1996, 1, 2), QTime(9, 0)));
        archive = addFile(games, QStringLiteral("DOOM.ZIP"), 1, {}, true);
        // The repeated name is deliberate: only the disk ID separates the two, so code that looks
        // a disk up by name would land on the wrong one.
        moreGames = addDisk(QStringLiteral("Games"));
        otherReadme = addFile(moreGames, QStringLiteral("README"), 300, QDateTime(QDate(1998, 3, 3), QTime(14, 7)),
                              false, QStringLiteral("A:\\DOCS\\"));
        tools = addDisk(QStringLiteral("Tools"));
        // Logged B before A so that logged order and name order differ, and a test can see which
        // of them the file grid uses.
        addFile(tools, QStringLiteral("B.TXT"), 2);
        addFile(tools, QStringLiteral("A.TXT"), 1);
        for (const char *name : {"doom.exe", "readme", "doom.wad"}) {
            ZipEntryRecord entry;
            entry.FileID = archive;
            entry.ItemFileName = QLatin1String(name);
            // Gives each entry a description of its own, such as "the doom.wad rules", for the
            // search by description to find.
            entry.ItemComments = QStringLiteral("the %1 rules").arg(QLatin1String(name));
            entry.ItemUncompressed = 1000;
            entry.ItemDate = QStringLiteral("05/06/04");
            entry.ItemTime = QStringLiteral("10:11:12");
            // The conditional picks the member to assign. The ID of "readme" is kept in its own
            // member, while the other two share one, which ends up holding that of doom.wad.
            const qint64 id = addZipEntry(catalog(), entry);
            (name == QLatin1String("readme") ? readmeEntry : lastEntry) = id;
        }
        // The views must be open before a row can be looked up. Tools is found by ID and made
        // current last, so it is the disk each search starts from.
        session.openViews();
        session.FileSortColumn = 1;
        session.DiskData.setCurrentRow(session.DiskData.rowOf(tools));
    }

    // StartSearch returns when the scripted windows are through, so the checks after it see the
    // final state: no step left over and no expected box unanswered. A failing QVERIFY here leaves
    // only this helper, and the calling test runs on.
    void search(ModalScript &script)
    {
        StartSearch(session, main.get());
        QVERIFY(script.done());
        QVERIFY(standIns.messages.allAnswered());
    }

    // Names in the order the file grid holds them, so comparisons check the sorting as well as the
    // content.
    QStringList fileNames() const
    {
        QStringList names;
        for (int row = 0; row < session.FileData.rowCount(); ++row) {
            names.append(session.FileData.at(row).FileName);
        }
        return names;
    }

    // The results line of the hit on the disk with this ID.
    int lineOn(QWidget &results, qint64 diskId, SearchHit::Kind kind = SearchHit::File) const
    {
        // The cast requires the window to be the SearchResults one, so call this only from a
        // "SearchResults" step. The first match wins: a disk with both a file hit and an entry hit
        // needs the kind to choose between them.
        const SearchResultModel &model = static_cast<SearchResults &>(results).resultList();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.hit(row).diskId == diskId && model.hit(row).kind == kind) {
                return row;
            }
        }
        // No such hit. The value is not a valid row, so a click aimed at it would miss the list's
        // lines.
        return -1;
    }

    // IDs assigned by the catalog while the constructor fills it; tests compare against these
    // rather than against names, which repeat.
    qint64 games = 0, moreGames = 0, tools = 0;
    qint64 readme = 0, otherReadme = 0, archive = 0, readmeEntry = 0, lastEntry = 0;
    // Parent for the search windows. Being a member, it is destroyed before the session in the
    // base class, so windows parented to it go while the session still exists.
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
};

// Slots do not depend on each other, as each creates its fixture afresh. A failing check inside a
// step's lambda returns from that lambda only, so the window may stay open for want of the click
// that follows.
class TestSearch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstSearch_cannotContinue_andListsFilesAndEntriesByName()
    {
        SearchFixture fixture;
        ModalScript script;
        script
            .then("SearchType",
                  [](QWidget &type) {
                      QCOMPARE(type.windowTitle(), QStringLiteral("Search"));
                      // Nothing has been searched for in this session yet, so there are no results
                      // to continue with.
                      QVERIFY(!child<QPushButton>(&type, "ContSearch")->isEnabled());
                      click(type, "NewFind");
                  })
            .then("NewSearch",
                  [&fixture](QWidget &dialog) {
                      QCOMPARE(dialog.windowTitle(), QStringLiteral("Search"));
                      QCOMPARE(fixture.standIns.sound.played, QStringList{"new.wav"});
                      // 20 characters as the user sees them: an emoji counts once.
                      auto *box = child<QLineEdit>(&dialog, "SearchText");
                      // The emoji takes two UTF-16 units, so this text has 21 units but 20 visible
                      // characters. A limit counted in units would cut it; the box must keep it
                      // whole and drop only the "b".
                      const QString twenty = QString(19, QLatin1Char('a')) + QStringLiteral("\U0001F600");
                      box->insert(twenty + QStringLiteral("b"));
                      QCOMPARE(box->text(), twenty);
                      // This step leaves the dialog open, and the next "NewSearch" step types into
                      // the same box, so it has to be empty again.
                      box->clear();
                      const QList<QRadioButton *> options =
                          dialog.findChildren<QRadioButton *>(QStringLiteral("sText"));
                      QCOMPARE(options.at(0)->text(), QStringLiteral("In file description"));
                      QVERIFY(options.at(0)->isChecked());
                      QCOMPARE(options.at(1)->text(), QStringLiteral("In file name"));
                      QVERIFY(child<QLabel>(&dialog, "lblWildcards")
                                  ->text()
                                  .contains(QStringLiteral("* and ? are wildcards")));
                  })
            .then("NewSearch", enter(QStringLiteral("readme"), true))
            .then("SearchResults", [](QWidget &results) {
                QCOMPARE(results.windowTitle(), QStringLiteral("Search Results"));
                QCOMPARE(child<QLabel>(&results, "Statement")->text(), QStringLiteral("Search for: readme"));
                QCOMPARE(child<QLabel>(&results, "lblHits")->text(), QStringLiteral("3 hits"));
                auto *list = child<QTableView>(&results, "ResultList");
                QCOMPARE(lines(list),
                         QStringList({"readme | Games | DOOM.ZIP", "README | Games | ", "README | Games | "}));
                auto *btnGoto = child<QPushButton>(&results, "btnGoto");
                // Hits are listed but none is selected at first, and Goto stays disabled until a
                // line is clicked.
                QVERIFY(!btnGoto->isEnabled());
                QTest::keyClick(list, Qt::Key_Return); // no line selected: nothing happens
                QVERIFY(results.isVisible());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(list, 1));
                QVERIFY(btnGoto->isEnabled());
                click(results, "btnDone");
            });
        fixture.search(script);
        // The session keeps the state of the search after its windows close; the next search
        // offers to continue from it.
        QVERIFY(fixture.session.search.done);
        QCOMPARE(fixture.session.search.lastText, QStringLiteral("readme"));
    }

    void fruitlessSearch_keepsTheDialog_andTheEarlierSearchText()
    {
        SearchFixture fixture;
        // A successful search comes first, to leave a text behind that the fruitless one must not
        // replace. Its capitals also show that descriptions match without regard to case.
        ModalScript first;
        // "In file description" is the option the dialog opens with.
        first.then("SearchType", newFind)
            .then("NewSearch", enter(QStringLiteral("DOOM.WAD RULES"), false))
            .then("SearchResults", [](QWidget &results) {
                QCOMPARE(lines(child<QTableView>(&results, "ResultList")), QStringList{"doom.wad | Games | DOOM.ZIP"});
                click(results, "btnDone");
            });
        fixture.search(first);

        const QList<Box> boxes{{"Please specify something to search for!", 48, "Attention!"},
                               {"Cannot find what you are looking for!", 48, "Attention!"}};
        // One answer for each box, queued in advance: the first for the empty text, the second for
        // the text not found.
        fixture.standIns.messages.expect(MessageBox::Ok);
        fixture.standIns.messages.expect(MessageBox::Ok);
        // Forgets the sounds of the first search, so the comparison below covers the second script
        // alone.
        fixture.standIns.sound.played.clear();
        ModalScript fruitless;
        fruitless
            .then("SearchType",
                  [](QWidget &type) {
                      QVERIFY(child<QPushButton>(&type, "ContSearch")->isEnabled());
                      click(type, "NewFind");
                  })
            .then("NewSearch", [](QWidget &dialog) {
                // The box is still empty here, which brings up the first message and must not
                // close the dialog.
                click(dialog, "btnAccept");
                QVERIFY(dialog.isVisible());
                // Enter in the box searches once: one box for the search that finds nothing.
                auto *box = child<QLineEdit>(&dialog, "SearchText");
                QTest::keyClicks(box, QStringLiteral("quake"));
                QTest::keyClick(box, Qt::Key_Return);
                QVERIFY(dialog.isVisible());
                click(dialog, "btnCancel");
            });
        fixture.search(fruitless);
        QCOMPARE(fixture.standIns.messages.shown(), boxes);
        // Opening the dialog plays new.wav. Two message boxes came up, but none.wav is played
        // once.
        QCOMPARE(fixture.standIns.sound.played, QStringList({"new.wav", "none.wav"}));

        ModalScript again;
        again.then("SearchType", continueSearch).then("SearchResults", [](QWidget &results) {
            // The fruitless search has emptied the hits but not the remembered text, so continuing
            // shows the old statement above an empty list.
            QCOMPARE(child<QTableView>(&results, "ResultList")->model()->rowCount(), 0);
            QCOMPARE(child<QLabel>(&results, "Statement")->text(), QStringLiteral("Search for: DOOM.WAD RULES"));
            QCOMPARE(child<QLabel>(&results, "lblHits")->text(), QStringLiteral("0 hits"));
            auto *btnGoto = child<QPushButton>(&results, "btnGoto");
            // Unlike after a first search with hits, Goto is enabled here with no line at all, so
            // the click has to cope with an empty list.
            QVERIFY(btnGoto->isEnabled());
            btnGoto->click(); // nothing to go to
            QVERIFY(results.isVisible());
            click(results, "btnDone");
        });
        fixture.search(again);
    }

    void gotoFileHit_reachesItsOwnDisk_andDoneReturnsToTheDiskOfBefore()
    {
        SearchFixture fixture;
        // Declared outside the steps because the second script checks that the line clicked in the
        // first is still selected.
        int line = -1;
        ModalScript script;
        script.then("SearchType", newFind)
            .then("NewSearch", enter(QStringLiteral("README"), true))
            .then("SearchResults", [&](QWidget &results) {
                auto *list = child<QTableView>(&results, "ResultList");
                // Both disks are called Games: the line of the second one goes there.
                line = fixture.lineOn(results, fixture.moreGames);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(list, line));
                click(results, "btnGoto");
                QVERIFY(!results.isVisible());
            });
        fixture.search(script);
        // Compared by ID, since the name "Games" would fit the wrong disk too.
        QCOMPARE(fixture.session.DiskData.current().ID, fixture.moreGames);
        QCOMPARE(fixture.session.FileData.current().FileID, fixture.otherReadme);

        ModalScript later;
        later.then("SearchType", continueSearch).then("SearchResults", [&](QWidget &results) {
            auto *list = child<QTableView>(&results, "ResultList");
            QCOMPARE(list->selectionModel()->selectedRows().constFirst().row(), line);
            QVERIFY(child<QPushButton>(&results, "btnGoto")->isEnabled());
            click(results, "btnDone");
        });
        fixture.search(later);
        // The second Games was current when this continued search began, yet Done goes to Tools:
        // the disk to return to is the one from before the new search, and continuing does not
        // replace it.
        QCOMPARE(fixture.session.DiskData.current().ID, fixture.tools);
        // The files as they were logged, not by name as the grid had them.
        QCOMPARE(fixture.session.FileData.order(), FileOrder::Natural);
        QCOMPARE(fixture.fileNames(), QStringList({"B.TXT", "A.TXT"}));
    }

    // Both disks are called Games: the cells tell their hits apart, and the Size heading orders them.
    void resultColumns_showWhereEachHitIs_andTheSizeHeadingSorts()
    {
        SearchFixture fixture;
        ModalScript script;
        script.then("SearchType", newFind)
            .then("NewSearch", enter(QStringLiteral("readme"), true))
            .then("SearchResults", [&fixture](QWidget &results) {
                auto *list = child<QTableView>(&results, "ResultList");
                const QStringList headings{"Name", "Folder", "Size", "Date", "Disk", "Archive"};
                for (int column = 0; column < headings.size(); ++column) {
                    QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), headings.at(column));
                }
                QCOMPARE(cells(list, fixture.lineOn(results, fixture.games)),
                         QStringList({"README", "A:\\", "20", "02-Jan-96 9:00 AM", "Games", ""}));
                QCOMPARE(cells(list, fixture.lineOn(results, fixture.moreGames)),
                         QStringList({"README", "A:\\DOCS\\", "300", "03-Mar-98 2:07 PM", "Games", ""}));
                // The first Games has two hits, its README file and the entry, so the kind is
                // needed here. The entry's "05/06/04" reads as month, day, year and gives
                // 06-May-04, the seconds are dropped, and folder and disk are those of its
                // archive.
                QCOMPARE(cells(list, fixture.lineOn(results, fixture.games, SearchHit::ZipEntry)),
                         QStringList({"readme", "A:\\", "1,000", "06-May-04 10:11 AM", "Games", "DOOM.ZIP"}));

                QHeaderView *header = list->horizontalHeader();
                // A point just inside the left edge of the Size heading, in the header viewport's
                // coordinates.
                const QPoint size(header->sectionViewportPosition(SearchResultModel::Size) + 4, header->height() / 2);
                // Reads the sizes as displayed, which shows that sorting goes by number: as text,
                // "1,000" would come before "20".
                const auto sizes = [list] {
                    QStringList shown;
                    for (int row = 0; row < list->model()->rowCount(); ++row) {
                        shown.append(cells(list, row).at(SearchResultModel::Size));
                    }
                    return shown;
                };
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size);
                QCOMPARE(sizes(), QStringList({"20", "300", "1,000"}));
                // A second click on the same heading reverses the order.
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size);
                QCOMPARE(sizes(), QStringList({"1,000", "300", "20"}));
                // Goto takes the row shown to its own hit.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(list, 1));
                click(results, "btnGoto");
            });
        fixture.search(script);
        // Row 1 showed 300, the size of the README on the second Games, so Goto must end on that
        // disk and file.
        QCOMPARE(fixture.session.DiskData.current().ID, fixture.moreGames);
        QCOMPARE(fixture.session.FileData.current().FileID, fixture.otherReadme);

        // A new search comes back in the order of its lines.
        ModalScript again;
        again.then("SearchType", newFind)
            .then("NewSearch", enter(QStringLiteral("readme"), true))
            .then("SearchResults", [](QWidget &results) {
                auto *list = child<QTableView>(&results, "ResultList");
                QCOMPARE(lines(list),
                         QStringList({"readme | Games | DOOM.ZIP", "README | Games | ", "README | Games | "}));
                // A section of -1 means no heading is marked as sorted: the new search has dropped
                // the sorting by size.
                QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), -1);
                click(results, "btnDone");
            });
        fixture.search(again);
    }

    void gotoEntryHit_opensTheArchiveOnThatEntry()
    {
        SearchFixture fixture;
        ModalScript script;
        // The pattern fits doom.wad alone among the names in the catalog, so row 0 is the hit
        // wanted.
        script.then("SearchType", newFind)
            .then("NewSearch", enter(QStringLiteral("*.wad"), true))
            .then("SearchResults",
                  [](QWidget &results) {
                      auto *list = child<QTableView>(&results, "ResultList");
                      const QPoint point = rowPoint(list, 0);
                      // The plain click comes first because an item view treats a double click on
                      // a cell that was not pressed before as a mere press.
                      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
                      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
                  })
            .then("ZipForm", [&fixture](QWidget &form) {
                QCOMPARE(form.windowTitle(), QStringLiteral("Zip Info for DOOM.ZIP"));
                auto *grid = child<QTableView>(&form, "grdZip");
                // Entries were logged as doom.exe, readme, doom.wad, so the hit is the third row,
                // counted from 0.
                QCOMPARE(grid->currentIndex().row(), 2);
                QCOMPARE(grid->model()->data(grid->model()->index(2, 0)).toString(), QStringLiteral("doom.wad"));
                QCOMPARE(fixture.session.FileData.current().FileID, fixture.archive);
                click(form, "btnDone");
            });
        fixture.search(script);
        QCOMPARE(fixture.session.DiskData.current().ID, fixture.games);
        QCOMPARE(fixture.session.FileData.current().FileID, fixture.archive);
    }

    void hitsNoLongerInTheCatalog_areReported_andDoneFallsBackToTheFirstDisk()
    {
        SearchFixture fixture;
        const Box gone{"This item is no longer in the catalog.", 64, "Search Results"};
        fixture.standIns.messages.expect(MessageBox::Ok);
        fixture.standIns.messages.expect(MessageBox::Ok);
        ModalScript script;
        script.then("SearchType", newFind)
            .then("NewSearch", enter(QStringLiteral("readme"), true))
            .then("SearchResults", [&fixture](QWidget &results) {
                // The rows are deleted while the results window is open, so its list still holds
                // hits whose records are gone.
                Catalog &catalog = fixture.catalog();
                CatalogStatements::run(catalog, QStringLiteral("DELETE FROM Files WHERE FileID = ?"),
                                       {fixture.otherReadme});
                CatalogStatements::run(catalog, QStringLiteral("DELETE FROM ZipInfo WHERE ItemID = ?"),
                                       {fixture.readmeEntry});
                auto *list = child<QTableView>(&results, "ResultList");
                // Both rows are looked up before the loop body first runs, so the first failed
                // attempt cannot influence the second lookup.
                for (const int line : {fixture.lineOn(results, fixture.moreGames),
                                       fixture.lineOn(results, fixture.games, SearchHit::ZipEntry)}) {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(list, line));
                    // Enter on a selected line acts as Goto. The item is missing, so a message
                    // appears and the window stays open for the next try.
                    QTest::keyClick(list, Qt::Key_Return);
                    QVERIFY(results.isVisible());
                }
                // The disk current when the search began is deleted meanwhile.
                CatalogStatements::run(catalog, QStringLiteral("DELETE FROM DISKS WHERE ID = ?"), {fixture.tools});
                // The refresh makes the disk view notice the deletion. Row 1 is then made current
                // so that ending on row 0 proves Done moved there, instead of the view having
                // stood there already.
                fixture.session.DiskData.refresh();
                fixture.session.DiskData.setCurrentRow(1);
                click(results, "btnDone");
            });
        fixture.search(script);
        QCOMPARE(fixture.standIns.messages.shown(), QList<Box>({gone, gone}));
        QCOMPARE(fixture.session.DiskData.currentRow(), 0);
        // The files of the first Games in the order they were logged; sorted by name, DOOM.ZIP
        // would come first.
        QCOMPARE(fixture.fileNames(), QStringList({"README", "DOOM.ZIP"}));
    }

    // Runs the program's own start instead of the search fixture, since what counts is the window
    // that exists before any search.
    void startUp_loadsTheResultsWindowHidden()
    {
        SessionFixture fixture;
        const std::unique_ptr<Main> main = StartProgram(fixture.session);
        QVERIFY(main);
        const auto *results = main->findChild<SearchResults *>();
        QVERIFY(results);
        QVERIFY(!results->isVisible());
        // Compares pointers: loading again must hand back the window made at start, not build a
        // second one.
        QCOMPARE(LoadSearchResults(fixture.session, main.get()), results);
    }
};

// These tests show real widgets, so they need the application object that QTEST_MAIN creates; a
// main without a GUI would not do.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
