/*
 * Runs the ShowZipDetails command on a real main window and checks the message boxes it shows, the
 * form it opens, the catalog rows it writes and the indicator light. A test builds a ZipFixture,
 * puts archive bytes or catalog entries in place, calls show(), queues the answers to the boxes
 * and then starts the command. The command opens its form modally, so the answers and the
 * ModalScript that acts on the form must be ready before it is called. What the command leaves
 * behind is checked after it returns.
 */
#include "catalog/archiveentries.h"
#include "logging/windows/zipform.h"
#include "platform/privateprofile.h"
#include "shell/windows/main.h"
#include "support/catalogfixtures.h"
#include "support/modalscript.h"
#include "support/sessionfixture.h"
#include "support/windowtests.h"
#include "support/zipfixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using Box = ScriptedMessageBox::Shown;

// Compared whole with the boxes that were shown, so a changed line break, number or title fails a
// test just as changed words do.
const Box offerToLog{"There is currently no Zip information\nfor this file.\n\nWould you like to add it now?", 36,
                     "Confirm"};
// Follows offerToLog once that is answered with Yes; the disk named in the text is the one the
// ZipFixture constructor adds.
const Box insertDisk{"Please insert the disk you've named\n\"Games 1\".\n\nClick OK to begin logging.", 64,
                     "Adding Zip Info"};

// Reads the model's display text, so a test sees a value as the grid formats it: the size 1234567
// comes back as "1,234,567".
QString cell(const QTableView *grid, int row, int column)
{
    return grid->model()->data(grid->model()->index(row, column)).toString();
}

// The event goes to the viewport because visualRect gives viewport coordinates; sent to the grid
// itself, the point would be off by the headers.
void clickRow(QTableView *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

} // namespace

// The main window on a disk "Games 1" whose only file is the archive, its diskette a folder in
// drive A:, and the ZipDetails sound assigned.
struct ZipFixture : SessionFixture
{
    // The sound settings must be in the ini file before readSettings, or the session would not
    // know them. The constructor does not write the archive itself: a test that reads the diskette
    // calls putArchive, and one that starts from catalog rows can do without.
    explicit ZipFixture(const QString &archiveName = QStringLiteral("GAMES.ZIP"), bool logged = false)
        : name(archiveName)
    {
        const QString ini = session.settingsPath();
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("ZipDetails"), QStringLiteral("zip.wav"));
        session.readSettings();
        floppy = home.filePath(QStringLiteral("floppy"));
        standIns.drives.insert(1, floppy);
        archive = addFile(addDisk(QStringLiteral("Games 1")), name, 100, {}, logged);
    }

    void putArchive(const QByteArray &bytes) { writeMediumFile(floppy + QLatin1Char('/') + name, bytes); }

    // Adds a catalog row for the archive without any archive being read. Rows appear in the grid
    // and in zipEntriesOf in the order in which the tests add them.
    qint64 entry(const QString &entryName, qint64 uncompressed = 0)
    {
        ZipEntryRecord row;
        row.FileID = archive;
        row.ItemFileName = entryName;
        row.ItemUncompressed = uncompressed;
        return addZipEntry(catalog(), row);
    }

    // Has to come before lit() or the command, because main is null until then. Rows that the
    // window should find when it opens are added earlier.
    bool show()
    {
        session.openViews();
        main = std::make_unique<Main>(session);
        main->show();
        return QTest::qWaitForWindowExposed(main.get());
    }

    // Copies of a QPixmap share one cache key, so equal keys mean that ZipLight now shows the
    // picture held by ZipOn, with no need to compare pixels.
    bool lit() const
    {
        return child<QLabel>(main.get(), "ZipLight")->pixmap().cacheKey() ==
               child<QLabel>(main.get(), "ZipOn")->pixmap().cacheKey();
    }

    // Reads the catalog afresh at each call. Taking the first file is enough because the fixture
    // adds just one.
    bool flag() { return catalog().files(std::nullopt, FileOrder::Natural).constFirst().ZipInfo; }

    // Runs the command; the script acts on ZipForm.
    void run(ModalScript &script)
    {
        ShowZipDetails(session, main.get());
        QVERIFY(script.done());
        QVERIFY(standIns.messages.allAnswered());
    }

    QString name;
    QString floppy;
    // The FileID that links the Zip entries to their archive, as returned by addFile.
    qint64 archive = 0;
    std::unique_ptr<Main> main;
};

class TestZipForm final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notLogged_asksFirst_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<Box>>("boxes");
        QTest::newRow("not an archive") << "README.TXT"
                                        << QList<Box>{{"File must have a ZIP extension\nin order to log details!", 64,
                                                       "Warning"}};
        // Only the last three characters count, in any case.
        QTest::newRow("no dot") << "makezip" << QList<Box>{offerToLog};
        QTest::newRow("lower case") << "games.zip" << QList<Box>{offerToLog};
    }

    // Comparing dumps of the catalog from before and after shows that neither the refusal nor a
    // declined offer writes anything.
    void notLogged_asksFirst()
    {
        QFETCH(QString, file);
        QFETCH(QList<Box>, boxes);
        ZipFixture fixture(file);
        // The bytes are a proper archive in every row, README.TXT included, so a refusal can come
        // from the name alone.
        fixture.putArchive(craftZip({{"GAME.EXE", "exe"}}));
        QVERIFY(fixture.show());
        fixture.standIns.messages.expect(MessageBox::No); // declines the offer, when one is made
        const QStringList before = dumpRows(fixture.catalog());
        ModalScript none; // ZipForm must not open: a window no step expects fails the test
        ShowZipDetails(fixture.session, fixture.main.get());
        QCOMPARE(fixture.standIns.messages.shown(), boxes);
        QCOMPARE(dumpRows(fixture.catalog()), before);
        QVERIFY(!fixture.lit());
    }

    // Takes the whole path from an unlogged archive to a filled grid: the offer is accepted, the
    // diskette read, the entries stored and the form opened on them.
    void logOnDemand_showsTheEntriesAndLightsTheIndicator()
    {
        ZipFixture fixture;
        fixture.putArchive(
            craftZip({{"DOCS/README.TXT", "0123456789", 8, dosDate(1998, 3, 7), dosTime(14, 7, 8), 1234567},
                      {"GAME.EXE", QByteArray(2048, 'x'), 0, dosDate(2005, 12, 31), dosTime(23, 59, 58)}}));
        QVERIFY(fixture.show());
        QVERIFY(!fixture.lit());
        // One answer for each box, in the order of their appearance: Yes to offerToLog, then OK to
        // insertDisk.
        fixture.standIns.messages.expect(MessageBox::Yes);
        fixture.standIns.messages.expect(MessageBox::Ok);
        ModalScript script;
        script.then("ZipForm", [&fixture](QWidget &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Zip Info for GAMES.ZIP"));
            // Checked while the form is still open, so the light must go on with the logging and
            // not just when the command ends.
            QVERIFY(fixture.lit());
            QCOMPARE(fixture.standIns.sound.played, QStringList{"zip.wav"});
            auto *grid = child<QTableView>(&form, "grdZip");
            QStringList headings;
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                headings.append(grid->model()->headerData(column, Qt::Horizontal).toString());
            }
            QCOMPARE(headings, QStringList({"File Name", "File Date", "File Time", "Compressed Size (Bytes)",
                                            "Uncompressed Size (Bytes)", "Compression Method"}));
            QStringList rows;
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < 6; ++column) {
                    cells.append(cell(grid, row, column));
                }
                rows.append(cells.join(QLatin1Char('|')));
            }
            // README.TXT holds ten bytes but declares 1234567 uncompressed, so that size must come
            // from the archive's headers and not from unpacking. Its folder DOCS is dropped and
            // the name put in lower case. Method 8 shows as Deflated and 0 as None. The seconds, 8
            // and 58, are even because DOS times count in steps of two.
            QCOMPARE(rows, QStringList({"readme.txt|03/07/98|14:07:08|10|1,234,567|Deflated",
                                        "game.exe|12/31/05|23:59:58|2,048|2,048|None"}));
            QCOMPARE(grid->currentIndex().row(), 0);
            // The modal command returns only after the form has closed, so the script has to end
            // by closing it.
            child<QPushButton>(&form, "btnDone")->click();
        });
        fixture.run(script);
        QCOMPARE(fixture.standIns.messages.shown(), QList<Box>({offerToLog, insertDisk}));
        QVERIFY(fixture.flag());
        QVERIFY(fixture.lit());
    }

    void archiveGivesNoEntries_showsNothingMore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Box>>("boxes");
        QTest::newRow("empty archive") << craftZip({}) << QList<Box>{offerToLog, insertDisk};
        QTest::newRow("not an archive") << QByteArray("plain text")
                                        << QList<Box>{offerToLog, insertDisk, {"Not a ZIP file!", 48, "Error"}};
    }

    void archiveGivesNoEntries_showsNothingMore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Box>, boxes);
        ZipFixture fixture;
        fixture.putArchive(bytes);
        QVERIFY(fixture.show());
        // The first box is the offer and needs Yes; the others take OK. For "not an archive" the
        // three boxes get Yes, OK, OK.
        for (int answer = 0; answer < boxes.size(); ++answer) {
            fixture.standIns.messages.expect(answer == 0 ? MessageBox::Yes : MessageBox::Ok);
        }
        ModalScript none; // ZipForm must not open: a window no step expects fails the test
        fixture.run(none);
        QCOMPARE(fixture.standIns.messages.shown(), boxes);
        QVERIFY(!fixture.flag());
        QVERIFY(!fixture.lit());
        QVERIFY(fixture.standIns.sound.played.isEmpty());
    }

    void comments_areSavedOnMovesAndHoweverTheWindowCloses_data()
    {
        QTest::addColumn<QString>("close");
        QTest::newRow("Done") << "Done";
        QTest::newRow("close button") << "close button";
        QTest::newRow("Escape") << "Escape";
    }

    void comments_areSavedOnMovesAndHoweverTheWindowCloses()
    {
        QFETCH(QString, close);
        // The archive counts as logged, so no box appears, and no archive file is needed because
        // the entries come from the catalog.
        ZipFixture fixture(QStringLiteral("GAMES.ZIP"), true);
        fixture.entry(QStringLiteral("first.txt"));
        fixture.entry(QStringLiteral("second.txt"));
        QVERIFY(fixture.show());
        QVERIFY(fixture.lit());
        ModalScript script;
        script.then("ZipForm", [&](QWidget &form) {
            auto *grid = child<QTableView>(&form, "grdZip");
            auto *comments = child<QPlainTextEdit>(&form, "txtComments");
            // Nothing is clicked before this, so the text belongs to row 0, which is current when
            // the form opens.
            QTest::keyClicks(comments, QStringLiteral("one"));
            // Leaving row 0 must store "one" and load the second entry's comment, which is still
            // empty.
            clickRow(grid, 1);
            QCOMPARE(comments->toPlainText(), QString());
            // No move to another row follows, so "two" can reach the catalog only through the
            // closing of the form, whichever way that is done.
            QTest::keyClicks(comments, QStringLiteral("two"));
            if (close == QLatin1String("Done")) {
                child<QPushButton>(&form, "btnDone")->click();
            } else if (close == QLatin1String("close button")) {
                form.close();
            } else {
                // Sent to the text box, which has the focus while typing, so the key must still
                // close the form from there.
                QTest::keyClick(comments, Qt::Key_Escape);
            }
            QVERIFY(!form.isVisible());
        });
        fixture.run(script);
        QStringList saved;
        for (const ZipEntryRecord &entry : zipEntriesOf(fixture.catalog(), fixture.archive)) {
            saved.append(entry.ItemComments);
        }
        QCOMPARE(saved, QStringList({"one", "two"}));
        QVERIFY(fixture.standIns.messages.shown().isEmpty());
    }

    void delete_asksThenRemovesTheEntriesAndClearsTheFlag()
    {
        // The stored name is in lower case, while the window title and the question show it in
        // upper case.
        ZipFixture fixture(QStringLiteral("games.zip"), true);
        fixture.entry(QStringLiteral("first.txt"));
        QVERIFY(fixture.show());
        const Box question{"Delete all Zip information for \"GAMES.ZIP?\"", 36, "Confirm!"};
        // The two answers serve the two clicks on btnDelete: No must leave the form and the entry
        // alone, Yes must remove the entry and close the form.
        fixture.standIns.messages.expect(MessageBox::No);
        fixture.standIns.messages.expect(MessageBox::Yes);
        ModalScript script;
        script.then("ZipForm", [&](QWidget &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Zip Info for GAMES.ZIP"));
            auto *btnDelete = child<QPushButton>(&form, "btnDelete");
            btnDelete->click();
            QVERIFY(form.isVisible());
            QCOMPARE(zipEntriesOf(fixture.catalog(), fixture.archive).size(), 1);
            btnDelete->click();
            QVERIFY(!form.isVisible());
        });
        fixture.run(script);
        QCOMPARE(fixture.standIns.messages.shown(), QList<Box>({question, question}));
        QVERIFY(zipEntriesOf(fixture.catalog(), fixture.archive).isEmpty());
        QVERIFY(!fixture.flag());
        QVERIFY(!fixture.lit());

        // The next command offers to log the archive again.
        fixture.standIns.messages.expect(MessageBox::No);
        // Called directly, without run(), because no form opens here and there is nothing to
        // script.
        ShowZipDetails(fixture.session, fixture.main.get());
        QCOMPARE(fixture.standIns.messages.shown().constLast(), offerToLog);
    }
};

// The widgets need the QApplication that this macro creates. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestZipForm)
#include "tst_zipform.moc"
