// Events go through the window system's path (QWindow), as a real pointer's do: presses grab
// the pointer, moves reach the widget under the pointer and releases reach the grabber.
#define QTEST_QPA_MOUSE_HANDLING

#include "catalog/disks.h"
#include "platform/homefolder.h"
#include "platform/privateprofile.h"
#include "platform/qt/centerform.h"
#include "shell/windows/commands.h"
#include "shell/windows/main.h"
#include "shell/windows/toolbutton.h"
#include "support/diskimages.h"
#include "support/modalscript.h"
#include "support/sessionfixture.h"
#include "support/zipfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {

// Written by countRun and read by runCommand_needsADisk. It outlives a data row, so that test sets
// it back to 0 before each count.
int routineRuns = 0;

void countRun(Session &, QWidget *)
{
    ++routineRuns;
}

// The point of a heading's section, in its header's viewport.
QPoint headingPoint(QTableView *grid, int column)
{
    // The section's position is already relative to the viewport, so a scrolled header is allowed
    // for. A section that starts at x 100 and is 60 wide gives x 130. The middle also keeps clear
    // of the section's edges, where a press would take hold of the resize handle.
    QHeaderView *header = grid->horizontalHeader();
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
}

// The centre of the row's cell in the first column, in the coordinates of the grid's viewport.
// Events for it must therefore go to grid->viewport(), and the row must exist and be scrolled into
// view.
QPoint rowPoint(QTableView *grid, int row)
{
    return grid->visualRect(grid->model()->index(row, 0)).center();
}

} // namespace

// The main window over a session's views, shown; fill() gives it two disks, the first by name
// holding a logged archive and a file.
struct MainFixture : SessionFixture
{
    // The tests call this before show(), so that openViews() finds the records already in the
    // catalog.
    void fill()
    {
        // The id ties both files to Games. Tools gets no files on purpose: several tests move to
        // it to see what the window does with an empty file list.
        const qint64 games = addDisk(QStringLiteral("Games"), QStringLiteral("3½"), QStringLiteral("1.44 MB"), 10);
        addDisk(QStringLiteral("Tools"), QStringLiteral("5¼"), QStringLiteral("360 KB"), 99);
        addFile(games, QStringLiteral("DOOM.ZIP"), 2048, {}, true);
        addFile(games, QStringLiteral("README.TXT"), 10);
    }

    // The views are opened before the window is built over them. The result is returned rather
    // than checked here, because a failed QVERIFY only leaves the function it stands in; the
    // caller has to wrap the call in its own QVERIFY to stop the test.
    bool show()
    {
        session.openViews();
        main = std::make_unique<Main>(session);
        main->applyStartupGeometry();
        main->show();
        return QTest::qWaitForWindowExposed(main.get());
    }

    // Looks through all levels below the window by type and object name, and gives null when
    // nothing matches both. T need not be a widget: the menu items are fetched as QAction.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return main->findChild<T *>(QLatin1String(name));
    }

    // Sounds on, with a file for EndProgram: shutting down is then heard.
    void listenForShutDown()
    {
        // The values go into the settings file first and readSettings() comes last, so that the
        // session picks up what was just written.
        const QString ini = session.settingsPath();
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("EndProgram"), QStringLiteral("/bye.wav"));
        session.readSettings();
    }

    // Null until show(), so child() must not be used before it. As a member of the derived struct
    // it is destroyed before the members of SessionFixture, so the window goes before the session
    // it was built over.
    std::unique_ptr<Main> main;
};

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data is not a
// test: it supplies the rows, and its namesake runs once for each of them. Sessions and windows
// are locals of the tests, so a new test should build its own and not count on what an earlier one
// left.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Works on a window that is neither shown nor given open views, since only its structure is
    // read. Menus and buttons are flattened into lists of strings, so one comparison covers names,
    // captions, shortcuts and order.
    void menusAndToolbar_holdEveryCommand()
    {
        SessionFixture fixture;
        Main main(fixture.session);
        QStringList menus;
        for (QAction *menuAction : main.menuBar()->actions()) {
            QMenu *menu = menuAction->menu();
            menus.append(menu->objectName() + QLatin1Char(' ') + menu->title());
            for (QAction *item : menu->actions()) {
                // An item without a shortcut leaves a space at the end, which trimmed() takes off
                // below: "sep1 - " becomes "sep1 -". The portable form of the shortcut reads
                // "Ctrl+A" whatever the platform or language. Passing the three texts in one arg()
                // call keeps a "%" in one of them from being taken for a place marker.
                const QString line =
                    QStringLiteral("%1 %2 %3")
                        .arg(item->objectName(), item->isSeparator() ? QStringLiteral("-") : item->text(),
                             item->shortcut().toString(QKeySequence::PortableText));
                menus.append(QStringLiteral("  ") + line.trimmed());
            }
        }
        // Ctrl+X and Ctrl+C are also the usual keys for cut and copy. Which meaning wins depends
        // on the focus, and the exit and copy key tests below pin that down.
        const QStringList expectedMenus{
            "diskmnu &Disk",
            "  addopt &Add... Ctrl+A",
            "  updopt &Update... Ctrl+U",
            "  delopt &Delete Ctrl+D",
            "  sepExport -",
            "  ExportOpt &Export...",
            "  sep1 -",
            "  exitopt E&xit Voldex Ctrl+X",
            "utilsmnu &Utilities",
            "  ZipOpt Get *.ZIP info Ctrl+Z",
            "  srchopt &Search... Ctrl+S",
            "  DupsOpt Find &Duplicates...",
            "  GraphOpt Display Stats",
            "  PrintOpt Print... Ctrl+P",
            "  sep9 -",
            "  FMopt &File Manager Ctrl+F",
            "  SetWinFileOpt Select file manager...",
            "  DrivesOpt Drives...",
            "  Sep8 -",
            "  SndOpt Assign sounds...",
            "  sep10 -",
            "  rpropt &Compact database Ctrl+C",
            "helpmnu &Help",
            "  helpopt &Help with Voldex F1",
            "  sep2 -",
            "  aboutopt &About...",
        };
        QCOMPARE(menus, expectedMenus);

        // Buttons by their left edge (twips / 15 at 96 dpi), each with a caption and a picture.
        QStringList toolbar;
        // findChildren gives no promise about places on the screen, so the buttons are sorted by x
        // to make the list read from left to right.
        QList<ToolButton *> buttons = main.findChildren<ToolButton *>();
        std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        for (ToolButton *button : buttons) {
            // An empty name matches any label, and the direct-children option keeps the search
            // from going deeper than the button itself.
            auto *picture = button->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(!picture->pixmap().isNull());
            QCOMPARE(button->size(), QSize(53, 57));
            toolbar.append(QStringLiteral("%1 %2 %3 %4")
                               .arg(button->x())
                               .arg(button->objectName(), button->accessibleName(), picture->objectName()));
        }
        // Inside a group the buttons are 52 apart but 53 wide, so neighbours share one pixel
        // column. Between groups the step is 56: Delete covers 104 to 156 and Details starts at
        // 160, which leaves 157 to 159 bare. The pointer test further down aims at x 158 for that
        // reason.
        const QStringList expectedToolbar{
            "0 btnAdd Add imgAdd",
            "52 btnUpdate Update imgUpdate",
            "104 btnDelete Delete imgDelete",
            "160 btnDetails Details imgDetails",
            "212 btnSearch Search imgSearch",
            "264 btnGraph Stats imgGraph",
            "316 btnPrint Print imgPrint",
            "372 btnFM Files imgFM",
            "424 btnSounds Sounds imgSounds",
            "476 btnFixDB Compact imgFixDB",
            "532 btnHelp Help imgHelp",
            "584 btnExit Exit imgExit",
        };
        QCOMPARE(toolbar, expectedToolbar);

        // The names come in the order of commands(), so changing the order of these entries in
        // that table fails the comparison too, not only changing their needsDisk.
        QStringList needDisk;
        for (const Command &command : commands()) {
            if (command.needsDisk) {
                needDisk.append(QLatin1String(command.menuItem));
            }
        }
        QCOMPARE(needDisk, QStringList({"updopt", "delopt", "ExportOpt", "ZipOpt", "srchopt", "DupsOpt", "GraphOpt",
                                        "PrintOpt", "rpropt"}));
    }

    // Disk, Export...: the choice of what and as what, then the file chooser in the user's home
    // folder; the current disk's files are written there as an HTML page.
    void exportMenuItem_writesTheChosenExport()
    {
        // The steps for both dialogs are queued before the menu item is triggered, because the
        // dialogs open and close inside trigger(). Once it returns, the page has been written and
        // can be read back.
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("games.html"));
        // Filled in while the chooser is open and compared after the trigger. A QCOMPARE inside
        // the step would only leave the lambda, not the test.
        QString startedIn;
        ModalScript script;
        script.then("ExportChoice", [](QWidget &dialog) {
            // The radio buttons of a group share one object name, so they are told apart by their
            // place in the list. Index 1 is the second of each group; the checks on the page show
            // that this means the current disk alone, as HTML.
            dialog.findChildren<QRadioButton *>(QStringLiteral("optScope")).at(1)->click();
            dialog.findChildren<QRadioButton *>(QStringLiteral("optFormat")).at(1)->click();
            dialog.findChild<QPushButton *>(QStringLiteral("cmdAccept"))->click();
        });
        script.then("ExportFile", [&](QWidget &window) {
            auto &chooser = static_cast<QFileDialog &>(window);
            startedIn = chooser.directory().absolutePath();
            // Typed as a user would: the name box of the chooser's own window.
            chooser.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            // QFileDialog makes accept() protected, while QDialog has it public. Calling through
            // the base class gets past the access check, and as the function is virtual the
            // chooser's own version still runs.
            static_cast<QDialog &>(chooser).accept();
        });
        fixture.child<QAction>("ExportOpt")->trigger();
        QVERIFY(script.done());
        // Both sides go through QDir, so a difference in spelling, such as a slash at the end,
        // does not fail the comparison.
        QCOMPARE(startedIn, QDir(userHome()).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        // One heading for two disks in the catalog: Tools was left out, since Games, first by
        // name, is the current disk.
        QCOMPARE(html.count("<h2>"), 1);
        QVERIFY(html.contains("<h2>Games</h2>"));
        // fill() gave only the file names; the page shows them with their folder in front.
        QVERIFY(html.contains("<td>A:\\DOOM.ZIP</td>"));
        QVERIFY(html.contains("<td>A:\\README.TXT</td>"));
        QVERIFY(fixture.standIns.messages.allAnswered());
    }

    // The last column is the number of times the routine must run. Only the first row stops it: a
    // disk is needed and there is none.
    void runCommand_needsADisk_data()
    {
        QTest::addColumn<bool>("needsDisk");
        QTest::addColumn<bool>("withDisk");
        QTest::addColumn<int>("runs");
        QTest::newRow("needs one, none there") << true << false << 0;
        QTest::newRow("needs one, one there") << true << true << 1;
        QTest::newRow("needs none, none there") << false << false << 1;
    }

    void runCommand_needsADisk()
    {
        QFETCH(bool, needsDisk);
        QFETCH(bool, withDisk);
        QFETCH(int, runs);
        SessionFixture fixture;
        if (withDisk) {
            fixture.addDisk(QStringLiteral("disk"));
        }
        fixture.session.openViews();
        // The counter is shared by all rows, so without this the third row would still see the run
        // of the second.
        routineRuns = 0;
        // Only the two fields that matter are set; the rest of the command keeps its defaults. The
        // window can be null because countRun does not use it.
        runCommand({.needsDisk = needsDisk, .routine = countRun}, fixture.session, nullptr);
        // A command without a routine must be passed over quietly. The count is checked after this
        // call, so it must neither crash nor add a run.
        runCommand({.needsDisk = false, .routine = nullptr}, fixture.session, nullptr); // not built yet
        QCOMPARE(routineRuns, runs);
    }

    // "on" is the object name of the widget that takes the press: the button itself or the picture
    // lying on it. The mouse button travels as an int and is cast back where it is used.
    void toolButton_pressCycle_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<int>("button");
        QTest::newRow("left on the picture") << QStringLiteral("imgTry") << int(Qt::LeftButton);
        QTest::newRow("right on the label") << QStringLiteral("btnTry") << int(Qt::RightButton);
        QTest::newRow("middle on the picture") << QStringLiteral("imgTry") << int(Qt::MiddleButton);
    }

    void toolButton_pressCycle()
    {
        QFETCH(QString, on);
        QFETCH(int, button);
        QWidget window;
        window.resize(300, 200);
        auto *tool = new ToolButton(QStringLiteral("btnTry"), QStringLiteral("Try"), QStringLiteral("imgTry"),
                                    QPixmap(32, 32), 96, &window);
        // At 96 dpi the button is 53 by 57, so here it covers x 100 to 152 and y 50 to 106. That
        // leaves plenty of window around it, and the point (290, 190) used below is well outside.
        tool->move(100, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy released(tool, &ToolButton::released);
        QSignalSpy hovered(tool, &ToolButton::hovered);
        // A press on the picture must work like one on the button, so the press goes to the child
        // while the checks are made on the button.
        QWidget *target = on == tool->objectName() ? tool : window.findChild<QWidget *>(on);

        QTest::mousePress(target, Qt::MouseButton(button), {}, QPoint(3, 3));
        QVERIFY(tool->isPressed());
        QCOMPARE(tool->frameShadow(), QFrame::Sunken);
        // Dragged off the button, then let go.
        const qsizetype hintsBefore = hovered.count();
        // Sent to the window at a bare spot, but the button holds the grab since the press and
        // gets the move. That is why its hovered signal counts one more.
        QTest::mouseMove(&window, QPoint(290, 190));
        QCOMPARE(hovered.count(), hintsBefore + 1); // held, the button keeps its hint showing
        QCOMPARE(released.count(), 0);
        QTest::mouseRelease(&window, Qt::MouseButton(button), {}, QPoint(290, 190));
        // A release outside the button counts as well. An ordinary push button would not be
        // clicked by this, so replacing ToolButton with one would change what users get.
        QCOMPARE(released.count(), 1);
        QVERIFY(!tool->isPressed());
        QCOMPARE(tool->frameShadow(), QFrame::Raised);

        // A release with no press before it runs nothing.
        QTest::mouseRelease(tool, Qt::MouseButton(button));
        QCOMPARE(released.count(), 1);
    }

    // The button stays down until the last held mouse button is let go, and only that release
    // sends the signal. Two buttons pressed together therefore run the command once, not twice.
    void toolButton_twoButtonsHeld_runOnce()
    {
        QWidget window;
        window.resize(200, 100);
        auto *tool = new ToolButton(QStringLiteral("btnTry"), QStringLiteral("Try"), QStringLiteral("imgTry"),
                                    QPixmap(32, 32), 96, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy released(tool, &ToolButton::released);
        QTest::mousePress(tool, Qt::LeftButton);
        QTest::mousePress(tool, Qt::RightButton);
        QTest::mouseRelease(tool, Qt::LeftButton);
        QCOMPARE(released.count(), 0);
        QVERIFY(tool->isPressed());
        QTest::mouseRelease(tool, Qt::RightButton);
        QCOMPARE(released.count(), 1);
    }

    void exit_fromButtonAndShortcut_shutsDown()
    {
        MainFixture fixture;
        fixture.fill();
        // Must come before the exit is tried: the sound is the only trace of the shutdown that the
        // test can count, since the process itself goes on.
        fixture.listenForShutDown();
        QVERIFY(fixture.show());
        auto *txtDisk = fixture.child<QPlainTextEdit>("txtDisk");
        txtDisk->setFocus();
        // Typed but not yet stored. Shutting down has to write it to the catalog, which is checked
        // after the release.
        QTest::keyClicks(txtDisk, QStringLiteral("saved"));

        // Right button on the picture, dragged off the window before the release.
        QTest::mousePress(fixture.child("imgExit"), Qt::RightButton);
        // Outside the window, hence the negative coordinates. The grab from the press keeps the
        // events coming to the button.
        QTest::mouseMove(fixture.main.get(), QPoint(-30, -30));
        // Neither the press nor the drag may end the program; only the release does.
        QVERIFY(fixture.standIns.sound.played.isEmpty());
        QTest::mouseRelease(fixture.main.get(), Qt::RightButton, {}, QPoint(-30, -30));
        QCOMPARE(fixture.standIns.sound.played, QStringList{QStringLiteral("/bye.wav")});
        // Read from the catalog and not from the box, which shows the text whether or not it was
        // saved. Index 0 is Games, first by name.
        QCOMPARE(fixture.catalog().disks(DiskOrder::DiskName).at(0).Description, QStringLiteral("saved"));

        // The menu item's shortcut runs the same routine; in a description box Ctrl+X cuts.
        fixture.main->activateWindow();
        // Menu shortcuts only fire in the active window, so the key presses below have to wait for
        // it.
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        // With text selected, the edit box claims Ctrl+X for itself before the menu can have it.
        // The box ends up empty and the count of sounds stays at 1.
        txtDisk->selectAll();
        QTest::keyClick(txtDisk, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(txtDisk->toPlainText(), QString());
        QCOMPARE(fixture.standIns.sound.played.size(), 1);
        // The grid has no use for Ctrl+X, so the key goes on to the menu item and the sound is
        // heard a second time.
        fixture.child<QTableView>("grdDisks")->setFocus();
        QTest::keyClick(fixture.main.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(fixture.standIns.sound.played.size(), 2);
    }

    void copyKey_copiesGridRows_andAsksBeforeCompacting()
    {
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        fixture.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));

        // In a grid the key copies the selected row under the captions; the compact's shortcut,
        // which shares the key, stays out of it (an unanswered box would fail the test).
        auto *grdFiles = fixture.child<QTableView>("grdFiles");
        grdFiles->setFocus();
        // Row 1 is README.TXT; row 0 is the archive. Taking the second row shows that the
        // selection is copied and not simply the first line.
        grdFiles->selectRow(1);
        // Text left from before could otherwise pass for the copied row.
        QApplication::clipboard()->clear();
        QTest::keyClick(grdFiles, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        // The captions, one row, and an empty string after the line break that ends the row.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).split(QLatin1Char('\t')).first(), QStringLiteral("File"));
        const QStringList cells = lines.at(1).split(QLatin1Char('\t'));
        // The four columns are separated by tabs. The first cell carries the folder in front of
        // the name, so only its ending is compared; the last one is the size, 10.
        QCOMPARE(cells.size(), 4);
        QVERIFY2(cells.first().endsWith(QStringLiteral("README.TXT")), qPrintable(lines.at(1)));
        QCOMPARE(cells.last(), QStringLiteral("10"));
        QCOMPARE(lines.at(2), QString());
        QVERIFY(fixture.standIns.messages.shown().isEmpty());

        // Elsewhere the key asks first: No leaves the catalog alone, Yes repairs and compacts it.
        fixture.main->setFocus();
        // The answer is queued before the key is pressed, because the box opens and is answered
        // while keyClick() runs.
        fixture.standIns.messages.expect(MessageBox::No);
        QTest::keyClick(fixture.main.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(fixture.standIns.messages.shown().size(), 1);
        QCOMPARE(fixture.standIns.messages.shown().at(0).text, QStringLiteral("Repair and compact the database now?"));
        // Yes answers the question and Ok the notice that follows it. shown() keeps adding up: one
        // box from the No round and two from this one make 3, and index 2 is the notice.
        fixture.standIns.messages.expect(MessageBox::Yes);
        fixture.standIns.messages.expect(MessageBox::Ok);
        QTest::keyClick(fixture.main.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(fixture.standIns.messages.shown().size(), 3);
        QCOMPARE(fixture.standIns.messages.shown().at(2).text, QStringLiteral("Database repaired and compacted!"));
        QVERIFY(fixture.standIns.messages.allAnswered());
    }

    // The grids take what the window gains, the boxes keep their heights, and no part of the window
    // lies over another, at the first size and at a larger one.
    void resize_growsTheGrids_andNothingOverlaps()
    {
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        const QStringList names{"toolbar",  "grdDisks", "txtDisk", "lblVolume",
                                "grdFiles", "txtFile",  "lblZip",  "StatBar"};
        // A snapshot of where the parts lie. The parts may have different parents, so each place
        // is converted to the coordinates of the main window; otherwise the rectangles could not
        // be compared.
        const auto places = [&fixture, &names] {
            QMap<QString, QRect> place;
            for (const QString &name : names) {
                const QWidget *part = fixture.child(qPrintable(name));
                place.insert(name, QRect(part->mapTo(fixture.main.get(), QPoint()), part->size()));
            }
            return place;
        };
        // Each part must lie inside the window and each pair is compared once, which makes 28
        // pairs for the eight names. Parts that merely touch pass: one that ends at pixel 99 does
        // not intersect one that starts at 100. A failure here leaves only the lambda, so the test
        // is marked as failed but carries on.
        const auto apart = [&names](const QMap<QString, QRect> &place, const QRect &window) {
            for (qsizetype one = 0; one < names.size(); ++one) {
                QVERIFY2(window.contains(place.value(names.at(one))), qPrintable(names.at(one)));
                for (qsizetype other = one + 1; other < names.size(); ++other) {
                    QVERIFY2(!place.value(names.at(one)).intersects(place.value(names.at(other))),
                             qPrintable(names.at(one) + QLatin1Char('/') + names.at(other)));
                }
            }
        };
        const QMap<QString, QRect> before = places();
        apart(before, fixture.main->rect());

        fixture.main->resize(fixture.main->size() * 2);
        // The new size may reach the layout only when later events are handled, so this keeps
        // checking until the file grid is wider. Taking the second snapshot sooner could catch the
        // old places.
        QTRY_VERIFY(fixture.child("grdFiles")->width() > before.value(QStringLiteral("grdFiles")).width());
        const QMap<QString, QRect> after = places();
        apart(after, fixture.main->rect());
        for (const char *grid : {"grdDisks", "grdFiles"}) {
            QVERIFY2(after.value(QLatin1String(grid)).height() > before.value(QLatin1String(grid)).height(), grid);
        }
        for (const char *fixed : {"txtDisk", "txtFile", "lblZip", "StatBar"}) {
            QCOMPARE(after.value(QLatin1String(fixed)).height(), before.value(QLatin1String(fixed)).height());
        }
    }

    // Images dropped on the window are added as disks: one under the name the user gives (its file
    // name offered), several under their file names; an image that cannot be read is told and the
    // rest are added.
    void droppedImages_areAddedAsDisks_data()
    {
        // A file whose name starts with "missing" is never created, and that is what makes it
        // unreadable. The expected names are in name order, the order in which the test reads the
        // catalog.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("disks");
        QTest::newRow("one, named") << QStringList{"GAMES1.IMG"} << QStringList{"Games one"};
        QTest::newRow("two") << QStringList{"GAMES1.IMG", "TOOLS.IMA"} << QStringList{"GAMES1", "TOOLS"};
        QTest::newRow("two and one unreadable")
            << QStringList{"GAMES1.IMG", "missing.img", "TOOLS.IMA"} << QStringList{"GAMES1", "TOOLS"};
    }

    void droppedImages_areAddedAsDisks()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, disks);
        MainFixture fixture;
        QVERIFY(fixture.show());
        QTemporaryDir dir;
        QList<QUrl> urls;
        for (const QString &file : files) {
            const QString image = dir.filePath(file);
            if (!file.startsWith(QLatin1String("missing"))) {
                const QString content = dir.filePath(file + QStringLiteral(".TXT"));
                writeMediumFile(content, file.toLatin1());
                // mtools creates an empty 720 KB floppy image and copies one small text file onto
                // it. Each image thus holds exactly one file, which is what the test looks for on
                // every added disk.
                QVERIFY(
                    DiskImages::buildImage(image, {{"mformat", "-C", "-f", "720", "::"}, {"mcopy", content, "::"}}));
            } else {
                // One notice for the image that is not there, queued before the drop because it is
                // answered while the drop is handled.
                fixture.standIns.messages.expect(MessageBox::Ok);
            }
            urls.append(QUrl::fromLocalFile(image));
        }
        ModalScript script;
        // The name is asked for only when a single image is dropped. For several the script stays
        // empty, which counts as done, and no name dialog is expected.
        if (files.size() == 1) {
            script.then("DroppedName", [](QWidget &window) {
                auto &ask = static_cast<QInputDialog &>(window);
                // The name offered is the file name without its extension: GAMES1 for GAMES1.IMG.
                QCOMPARE(ask.textValue(), QStringLiteral("GAMES1"));
                ask.setTextValue(QStringLiteral("Games one"));
                ask.accept();
            });
        }
        // Both events keep only a pointer to this data, so it has to live until the drop has been
        // handled.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.main.get(), &enter);
        // In a real drag no drop arrives unless the entry was accepted. The drop below is sent
        // directly and would arrive anyway, so the acceptance needs its own check.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fixture.main.get(), &drop);
        QVERIFY(script.done());
        QVERIFY(fixture.standIns.messages.allAnswered());
        QStringList names;
        for (const DiskRecord &disk : fixture.catalog().disks(DiskOrder::DiskName)) {
            names.append(disk.DiskName);
            // One file on each disk shows that the image was read, and not just that a disk was
            // entered under its name.
            const QList<FileRecord> onIt = fixture.catalog().files(disk.ID, FileOrder::Natural);
            QCOMPARE(onIt.size(), 1);
            QVERIFY2(onIt.at(0).FileName.endsWith(QLatin1String(".TXT")), qPrintable(onIt.at(0).FileName));
        }
        QCOMPARE(names, disks);
        // After the drop the window stands on an added disk: the only one, or TOOLS when there
        // were two.
        QCOMPARE(fixture.session.DiskData.current().DiskName, disks.last());
    }

    void pointerMoves_hintOrClearOrKeep_data()
    {
        // Where the pointer moves, and the status text it leaves: "=" keeps the start-up date.
        QTest::addColumn<QString>("over");
        // A null point stands for the centre of the widget. Since QPoint(0, 0) is null too, the
        // top left corner cannot be asked for in this column.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("status");
        QTest::newRow("Add button") << QStringLiteral("btnAdd") << QPoint(2, 2)
                                    << QStringLiteral("Add a new disk to the catalog");
        // The picture covers part of its button, so it has to give the same hint as the button
        // would.
        QTest::newRow("Compact picture") << QStringLiteral("imgFixDB") << QPoint()
                                         << QStringLiteral("Repair and compact your Voldex database");
        QTest::newRow("Exit button") << QStringLiteral("btnExit") << QPoint() << QStringLiteral("Exit Voldex");
        QTest::newRow("bare background") << QStringLiteral("client") << QPoint(5, 100) << QString();
        // x 158 falls into the bare strip between Delete, which ends at 156, and Details, which
        // starts at 160.
        QTest::newRow("between two groups of buttons") << QStringLiteral("client") << QPoint(158, 20) << QString();
        // The disk grid clears the status text, over its rows and its headings alike, while the
        // file grid and the boxes leave it alone.
        QTest::newRow("disk grid rows") << QStringLiteral("grdDisks") << QPoint() << QString();
        // The point is in the coordinates of the grid itself, headings included, so 8 pixels down
        // is still in the heading line.
        QTest::newRow("disk grid headings") << QStringLiteral("grdDisks") << QPoint(30, 8) << QString();
        QTest::newRow("file grid") << QStringLiteral("grdFiles") << QPoint() << QStringLiteral("=");
        QTest::newRow("disk description") << QStringLiteral("txtDisk") << QPoint() << QStringLiteral("=");
        QTest::newRow("file description") << QStringLiteral("txtFile") << QPoint() << QStringLiteral("=");
        QTest::newRow("ZIP indicator") << QStringLiteral("lblZip") << QPoint(3, 50) << QStringLiteral("=");
        QTest::newRow("ZIP light") << QStringLiteral("ZipLight") << QPoint() << QStringLiteral("=");
        QTest::newRow("status bar") << QStringLiteral("StatBar") << QPoint() << QStringLiteral("=");
    }

    void pointerMoves_hintOrClearOrKeep()
    {
        QFETCH(QString, over);
        QFETCH(QPoint, at);
        QFETCH(QString, status);
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        auto *target = fixture.main->findChild<QWidget *>(over);
        QVERIFY(target);
        const QString date = QStringLiteral("Tuesday, March 03, 1998");
        QTest::mouseMove(fixture.main->menuBar(), QPoint(300, 5)); // from somewhere that changes nothing
        // Set after the pointer has been parked on the menu bar, so that the next move is the only
        // thing that can change it. The 1 is the display mode, which the checks below read back.
        fixture.main->setStatus(date, 1);

        QTest::mouseMove(target, at.isNull() ? target->rect().center() : at);
        // "Keep" means that both the text and the mode are untouched. A hint or a cleared line
        // sets the mode to 0, so an empty text alone would not be enough.
        if (status == QStringLiteral("=")) {
            QCOMPARE(fixture.child<QLabel>("StatBar")->text(), date);
            QCOMPARE(fixture.main->statusDisplayMode(), 1);
        } else {
            QCOMPARE(fixture.child<QLabel>("StatBar")->text(), status);
            QCOMPARE(fixture.main->statusDisplayMode(), 0);
        }
    }

    // A path too wide for the file grid's column shows whole in the cell's tooltip; one that fits
    // has none.
    void fileGrid_showsAWidePathWholeInATooltip()
    {
        MainFixture fixture;
        const qint64 disk = fixture.addDisk(QStringLiteral("Deep"));
        // Ends in a backslash, so the full path expected in the tooltip is simply this folder
        // followed by the file name.
        const QString deep = QStringLiteral("A:\\GAMES\\ID SOFTWARE\\DOOM II HELL ON EARTH\\LEVELS\\MASTER LEVELS\\");
        fixture.addFile(disk, QStringLiteral("R.TXT"));
        fixture.addFile(disk, QStringLiteral("VIRGIL.WAD"), 0, {}, false, deep);
        QVERIFY(fixture.show());
        auto *grdFiles = fixture.child<QTableView>("grdFiles");
        const auto tooltipAt = [grdFiles](int row) {
            QToolTip::hideText();
            const QPoint at = rowPoint(grdFiles, row);
            // Tooltips of a grid's cells are asked for at its viewport, not at the grid. The event
            // carries the point twice, in the viewport's coordinates and in those of the screen.
            QHelpEvent help(QEvent::ToolTip, at, grdFiles->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grdFiles->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tooltipAt(0), QString());
        QCOMPARE(tooltipAt(1), deep + QStringLiteral("VIRGIL.WAD"));
    }

    void headingPresses_inTheWindow()
    {
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        auto *grdDisks = fixture.child<QTableView>("grdDisks");
        auto *grdFiles = fixture.child<QTableView>("grdFiles");

        // A press on a row sorts nothing.
        QTest::mousePress(grdFiles->viewport(), Qt::LeftButton, {}, rowPoint(grdFiles, 1));
        QTest::mouseRelease(grdFiles->viewport(), Qt::LeftButton, {}, rowPoint(grdFiles, 1));
        // The start value: sorting by the first column. FileSortColumn counts from 1 while the
        // headings here count from 0.
        QCOMPARE(fixture.session.FileSortColumn, 1);
        QCOMPARE(fixture.session.FileData.currentRow(), 1);

        // Any button on a heading sorts, on the press.
        QTest::mousePress(grdFiles->horizontalHeader()->viewport(), Qt::RightButton, {}, headingPoint(grdFiles, 3));
        // Heading 3 gives sort column 4. This is checked before the button is released, which
        // proves that the press does the sorting.
        QCOMPARE(fixture.session.FileSortColumn, 4);
        // The last column is the size, so README.TXT with 10 now comes before DOOM.ZIP with 2048.
        // The current row goes back to the top instead of following the file that was selected.
        QCOMPARE(grdFiles->model()->index(0, 0).data().toString(), QStringLiteral("A:\\README.TXT"));
        QCOMPARE(grdFiles->currentIndex().row(), 0);
        QTest::mouseRelease(grdFiles->horizontalHeader()->viewport(), Qt::RightButton, {}, headingPoint(grdFiles, 3));

        // Sorting by the fourth column brings Tools to the top, and the first row becomes the
        // current one.
        QTest::mouseClick(grdDisks->horizontalHeader()->viewport(), Qt::LeftButton, {}, headingPoint(grdDisks, 3));
        QCOMPARE(grdDisks->model()->index(0, 0).data().toString(), QStringLiteral("Tools"));
        QCOMPARE(grdDisks->model()->index(0, 3).data().toString(), QStringLiteral("99 Kb"));
        QCOMPARE(grdDisks->currentIndex().row(), 0);
        // Tools has no files, so the empty file grid shows that the sort also changed the current
        // disk and that the files followed it.
        QCOMPARE(grdFiles->model()->rowCount(), 0);
    }

    void typedNotes_thenAnotherDisk_areSaved()
    {
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        auto *grdDisks = fixture.child<QTableView>("grdDisks");
        auto *txtDisk = fixture.child<QPlainTextEdit>("txtDisk");
        auto *txtFile = fixture.child<QPlainTextEdit>("txtFile");
        // Clicked rather than given the focus by a call, so that the focus moves between the boxes
        // as it does for a user.
        QTest::mouseClick(txtDisk->viewport(), Qt::LeftButton);
        QTest::keyClicks(txtDisk, QStringLiteral("disk note"));
        QTest::mouseClick(txtFile->viewport(), Qt::LeftButton);
        QTest::keyClicks(txtFile, QStringLiteral("file note"));

        // Choosing another disk changes both the current disk and the current file, so both notes
        // have to be stored before the boxes are filled again.
        QTest::mouseClick(grdDisks->viewport(), Qt::LeftButton, {}, rowPoint(grdDisks, 1));
        QCOMPARE(fixture.session.DiskData.current().DiskName, QStringLiteral("Tools"));
        QCOMPARE(txtDisk->toPlainText(), QString());
        // Tools has no files: nothing to type a note on.
        QVERIFY(txtFile->isReadOnly());
        const QList<DiskRecord> disks = fixture.catalog().disks(DiskOrder::DiskName);
        QCOMPARE(disks.at(0).Description, QStringLiteral("disk note"));
        const QList<FileRecord> files = fixture.catalog().files(disks.at(0).ID, FileOrder::FileName);
        // The note belongs to DOOM.ZIP, the current file when it was typed. The empty text of the
        // second file shows that it was not written to its neighbour.
        QCOMPARE(files.at(0).FileDesc, QStringLiteral("file note"));
        QCOMPARE(files.at(1).FileDesc, QString());
    }

    void zipLight_followsTheCurrentFile()
    {
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        // Copies of a pixmap share its cache key, so equal keys mean that the light shows the very
        // picture held by ZipOn or ZipOff. Those two labels only store the pictures and stay
        // hidden.
        const qint64 on = fixture.child<QLabel>("ZipOn")->pixmap().cacheKey();
        const qint64 off = fixture.child<QLabel>("ZipOff")->pixmap().cacheKey();
        QVERIFY(!fixture.child<QLabel>("ZipOn")->isVisible());
        // Reads the label anew at each call, because the picture changes as the current file does.
        auto light = [&fixture] { return fixture.child<QLabel>("ZipLight")->pixmap().cacheKey(); };

        QCOMPARE(light(), on); // DOOM.ZIP, logged first
        auto *grdFiles = fixture.child<QTableView>("grdFiles");
        QTest::mouseClick(grdFiles->viewport(), Qt::LeftButton, {}, rowPoint(grdFiles, 1));
        QCOMPARE(light(), off);
        QTest::mouseClick(grdFiles->viewport(), Qt::LeftButton, {}, rowPoint(grdFiles, 0));
        QCOMPARE(light(), on);
        // Set on the session's view and not by a click: the light has to follow the current disk
        // however it was changed. With no file there is nothing logged, so it goes off.
        fixture.session.DiskData.setCurrentRow(1); // a disk without files
        QCOMPARE(light(), off);
    }

    // The line under the disk's description follows the current disk; empty for a disk whose
    // medium said nothing, and with no disk at all.
    void volumeLine_followsTheCurrentDisk()
    {
        MainFixture fixture;
        // Builds the record directly, because label and serial, its last two fields, are what this
        // test varies.
        const auto addDisk = [&fixture](const QString &name, const QString &label, const QString &serial) {
            fixture.catalog().addDisk({0, name, {}, {}, 0, {}, false, label, serial});
        };
        // The names begin with A to D so that the rows come in the same order as the expected
        // texts.
        addDisk(QStringLiteral("A both"), QStringLiteral("GAMES1"), QStringLiteral("5E6F-7A8B"));
        addDisk(QStringLiteral("B label"), QStringLiteral("GAMES CD"), {});
        addDisk(QStringLiteral("C serial"), {}, QStringLiteral("1A2B-3C4D"));
        addDisk(QStringLiteral("D nothing"), {}, {});
        QVERIFY(fixture.show());
        const auto *line = fixture.child<QLabel>("lblVolume");
        QVERIFY(line->isVisible());
        // With both parts present "serial" comes second and is in lower case; standing alone it
        // starts the line with a capital.
        const QStringList expected{"Label GAMES1, serial 5E6F-7A8B", "Label GAMES CD", "Serial 1A2B-3C4D", ""};
        // The window opens on the first row, so counting down from 3 makes each step a real change
        // of disk, the one to row 0 included.
        for (int row = 3; row >= 0; --row) {
            fixture.session.DiskData.setCurrentRow(row);
            QCOMPARE(line->text(), expected.at(row));
        }
        QVERIFY(fixture.session.DiskData.refresh()); // back on the first disk
        QCOMPARE(line->text(), expected.first());
        for (const DiskRecord &disk : fixture.catalog().disks(DiskOrder::DiskName)) {
            deleteDisk(fixture.catalog(), disk.ID);
        }
        // The disks were deleted in the catalog itself, so the view learns of it only through
        // refresh(). It must succeed with nothing left to stand on.
        QVERIFY(fixture.session.DiskData.refresh());
        QCOMPARE(line->text(), QString());
    }

    void emptyCatalog_showsNothingAndSortsNothing()
    {
        MainFixture fixture;
        fixture.listenForShutDown();
        QVERIFY(fixture.show());
        auto *grdDisks = fixture.child<QTableView>("grdDisks");
        auto *grdFiles = fixture.child<QTableView>("grdFiles");
        QCOMPARE(grdDisks->model()->rowCount(), 0);
        QCOMPARE(grdFiles->model()->rowCount(), 0);
        QCOMPARE(fixture.child<QLabel>("ZipLight")->pixmap().cacheKey(),
                 fixture.child<QLabel>("ZipOff")->pixmap().cacheKey());
        QVERIFY(fixture.child<QPlainTextEdit>("txtDisk")->isReadOnly());

        // Counts reloads of the file list, to show that a press on a heading with no disk there
        // does not start one.
        QSignalSpy fileResets(&fixture.session.FileData, &QAbstractItemModel::modelReset);
        QTest::mouseClick(grdFiles->horizontalHeader()->viewport(), Qt::LeftButton, {}, headingPoint(grdFiles, 2));
        QTest::mouseClick(grdDisks->horizontalHeader()->viewport(), Qt::LeftButton, {}, headingPoint(grdDisks, 0));
        // The choice is remembered even though there was nothing to sort: heading 2 becomes sort
        // column 3.
        QCOMPARE(fixture.session.FileSortColumn, 3);
        QCOMPARE(fileResets.count(), 0);
        QCOMPARE(fixture.session.FileData.diskId(), std::nullopt);

        // Every button that needs a disk does nothing; Exit still ends the program.
        for (const Command &command : commands()) {
            // A command may have no button, so the pointer is tested before its name is compared
            // or looked up.
            if (command.button && (command.needsDisk || qstrcmp(command.button, "btnExit") == 0)) {
                QTest::mouseClick(fixture.child<ToolButton>(command.button), Qt::LeftButton);
            }
        }
        // One sound exactly: Exit was heard, and none of the other buttons ended the program.
        QCOMPARE(fixture.standIns.sound.played, QStringList{QStringLiteral("/bye.wav")});
        QVERIFY(fixture.standIns.messages.shown().isEmpty());
    }

    void focusOrder_gridsThenTheirBoxes()
    {
        MainFixture fixture;
        fixture.fill();
        QVERIFY(fixture.show());
        fixture.main->activateWindow();
        // Without an active window there is no focus widget, and the calls below would work on a
        // null pointer.
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        fixture.child("grdDisks")->setFocus();
        QStringList order{QApplication::focusWidget()->objectName()};
        // Four presses for four widgets, so the last one must come back to where the round began.
        // Qt's table views by default use Tab to move between cells and its edit boxes insert a
        // tab character, so this order also depends on both being switched off.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(order, QStringList({"grdDisks", "txtDisk", "grdFiles", "txtFile", "grdDisks"}));
    }

    void centerForm_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("place");
        // Half of what is left over on each side: (1024 - 400) / 2 = 312 and (768 - 300) / 2 =
        // 234.
        QTest::newRow("smaller than the screen") << QSize(400, 300) << QPoint(312, 234);
        // A window larger than the screen is still centred and not pushed back to the edge: (768 -
        // 1000) / 2 = -116, and in the next row (1024 - 1200) / 2 = -88. It sticks out equally on
        // both sides.
        QTest::newRow("taller than the screen") << QSize(400, 1000) << QPoint(312, -116);
        QTest::newRow("wider than the screen") << QSize(1200, 300) << QPoint(-88, 234);
    }

    void centerForm()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, place);
        // A screen of known size, so that the expected places do not depend on the machine running
        // the test.
        FixedScreen screen; // 1024 x 768
        QWidget form;
        form.resize(window);
        CenterForm(&form, screen);
        QCOMPARE(form.pos(), place);
        // Centring only moves the window; even one that is too large for the screen keeps its
        // size.
        QCOMPARE(form.size(), window);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
