/*
 * Checks the disk and file grids of a session against a real catalog. A test adds rows through the
 * fixture, calls openViews(), then presses headings or works on DiskData and FileData, and
 * compares the grids with fixed lists or with what the catalog returns. The file grid follows the
 * current disk, so a change in the disk grid also changes which files are shown. An edited note
 * stays pending in its view until a save, which a heading press, a move to another row or
 * updateRecord() brings about.
 */
#include "shell/headingclicks.h"
#include "support/sessionfixture.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QTest>

namespace {

// Reads the records behind the rows, while cell() below reads the text the grid shows.
QStringList diskNames(const DiskView &view)
{
    QStringList names;
    for (int row = 0; row < view.rowCount(); ++row) {
        names.append(view.at(row).DiskName);
    }
    return names;
}

QStringList fileNames(const FileView &view)
{
    QStringList names;
    for (int row = 0; row < view.rowCount(); ++row) {
        names.append(view.at(row).FileName);
    }
    return names;
}

QString cell(const QAbstractItemModel &model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

} // namespace

// Each test, and each of its data rows, builds its own fixture, so no catalog or setting carries
// over.
class TestGridViews final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headingClicks_data()
    {
        // Presses on headings, in turn: 'd' for the disk grid, 'f' for the file grid, then the
        // column number.
        QTest::addColumn<QStringList>("presses");
        // The disks expected from top to bottom, then the files of the disk that ends up first,
        // then the file column the session remembers.
        QTest::addColumn<QStringList>("disks");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("fileSortColumn");
        const QStringList byName{"Alpha", "beta", "Delta", "gamma"};
        const QStringList alphaByName{"A.TXT", "b.txt", "C.TXT"};
        const QStringList alphaBySize{"C.TXT", "b.txt", "A.TXT"};
        // An order that minds letter case would put "Delta" before "beta". The files, in logged
        // order until now, come by name after a press on a disk heading.
        QTest::newRow("Disk Title, letter case aside") << QStringList{"d1"} << byName << alphaByName << 1;
        // The two 3½ disks come before the two 5¼ ones. "beta" is then first and has no files, so
        // the file list is empty.
        QTest::newRow("Format") << QStringList{"d2"} << QStringList{"beta", "Delta", "Alpha", "gamma"} << QStringList()
                                << 1;
        // Compared as text, "1.2 MB" comes before "1.44 MB", and both before "360 KB" and "720
        // KB", whatever their real sizes.
        QTest::newRow("Capacity, as text")
            << QStringList{"d3"} << QStringList{"gamma", "beta", "Alpha", "Delta"} << QStringList() << 1;
        // The room is 900, 400, 100 and 50. The file heading is pressed first, to show that the
        // later disk press leaves the files in size order.
        QTest::newRow("Space Available, most first; files keep their order")
            << QStringList{"f4", "d4"} << QStringList{"Alpha", "Delta", "beta", "gamma"} << alphaBySize << 4;
        // No disk heading is pressed here, so the disks show the order they open in, by name. The
        // files' sizes are 10, 300 and 2048.
        QTest::newRow("File Size, smallest first") << QStringList{"f4"} << byName << alphaBySize << 4;
        // The press is remembered as column 2, but the rows go back to name order instead of
        // sorting by date.
        QTest::newRow("File Date after File Size: names again")
            << QStringList{"f4", "f2"} << byName << alphaByName << 2;
        QTest::newRow("File Time: names") << QStringList{"f3"} << byName << alphaByName << 3;
        QTest::newRow("File") << QStringList{"f4", "f1"} << byName << alphaByName << 1;
    }

    void headingClicks()
    {
        QFETCH(QStringList, presses);
        QFETCH(QStringList, disks);
        QFETCH(QStringList, files);
        QFETCH(int, fileSortColumn);
        SessionFixture fixture;
        fixture.addDisk(QStringLiteral("beta"), QStringLiteral("3½"), QStringLiteral("1.44 MB"), 100);
        const qint64 alpha =
            fixture.addDisk(QStringLiteral("Alpha"), QStringLiteral("5¼"), QStringLiteral("360 KB"), 900);
        fixture.addDisk(QStringLiteral("gamma"), QStringLiteral("5¼"), QStringLiteral("1.2 MB"), 50);
        // Delta's one file must not turn up among Alpha's, which are the only files the rows above
        // expect.
        const qint64 delta =
            fixture.addDisk(QStringLiteral("Delta"), QStringLiteral("3½"), QStringLiteral("720 KB"), 400);
        fixture.addFile(alpha, QStringLiteral("b.txt"), 300);
        fixture.addFile(alpha, QStringLiteral("A.TXT"), 2048);
        fixture.addFile(alpha, QStringLiteral("C.TXT"), 10);
        fixture.addFile(delta, QStringLiteral("Z.ZIP"), 5);
        Session &session = fixture.session;
        session.openViews();
        // Alpha opens as the current disk, being first by name, though "beta" was added before it.
        QCOMPARE(fileNames(session.FileData), QStringList({"b.txt", "A.TXT", "C.TXT"})); // as logged

        for (const QString &press : presses) {
            // "d3" is column 3 of the disk grid.
            const int column = press.mid(1).toInt();
            if (press.startsWith(QLatin1Char('d'))) {
                clickDiskHeading(session, column);
            } else {
                clickFileHeading(session, column);
            }
        }
        QCOMPARE(diskNames(session.DiskData), disks);
        // The first row is current after the presses, whichever disk was current before them.
        QCOMPARE(session.DiskData.currentRow(), 0);
        QCOMPARE(fileNames(session.FileData), files);
        QCOMPARE(int(session.FileSortColumn), fileSortColumn);
    }

    void diskHeadingClick_savesBothNotesFirst()
    {
        SessionFixture fixture;
        // With room 1 against 2, "one" is first by name and second by space, so the press below
        // has to move the current row to another disk while both notes are pending.
        const qint64 disk = fixture.addDisk(QStringLiteral("one"), {}, {}, 1);
        fixture.addDisk(QStringLiteral("two"), {}, {}, 2);
        const qint64 file = fixture.addFile(disk, QStringLiteral("A.TXT"));
        Session &session = fixture.session;
        session.openViews();
        session.DiskData.editDescription(QStringLiteral("disk note"));
        session.FileData.editDescription(QStringLiteral("file note"));

        clickDiskHeading(session, 4); // "two" has more room and becomes current
        QCOMPARE(session.DiskData.current().DiskName, QStringLiteral("two"));
        // "one" is now in row 1, and its note went with it.
        QCOMPARE(session.DiskData.at(1).Description, QStringLiteral("disk note"));
        // The file grid has moved on to "two", which has no files, so the file's note is read from
        // the catalog.
        const QList<FileRecord> stored = fixture.catalog().files(disk, FileOrder::Natural);
        QCOMPARE(stored.at(0).FileID, file);
        QCOMPARE(stored.at(0).FileDesc, QStringLiteral("file note"));
        // Nobody else changed the notes, so saving them asks nothing.
        QVERIFY(fixture.standIns.messages.shown().isEmpty());
    }

    // Yes keeps the text typed here, No the one the other program stored.
    void noteChangedElsewhere_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("kept");
        QTest::newRow("yours kept") << int(MessageBox::Yes) << QStringLiteral("mine");
        QTest::newRow("theirs kept") << int(MessageBox::No) << QStringLiteral("theirs");
    }

    // Another program changes the note being edited: the save shows both texts and keeps the one
    // chosen, in the catalog and in the grid.
    void noteChangedElsewhere()
    {
        QFETCH(int, answer);
        QFETCH(QString, kept);
        SessionFixture fixture;
        const qint64 disk = fixture.addDisk(QStringLiteral("one"), {}, {}, 1);
        const qint64 file = fixture.addFile(disk, QStringLiteral("A.TXT"));
        Session &session = fixture.session;
        session.openViews();
        session.FileData.editDescription(QStringLiteral("mine"));
        // A second opening of the same catalog plays the other program, writing after the edit
        // began and before it is saved.
        Catalog::open(fixture.catalog().path())->setFileDescription(file, QStringLiteral("theirs"));

        // The answer is queued first, because updateRecord() asks its question before it returns.
        fixture.standIns.messages.expect(MessageBox::Answer(answer));
        // The save succeeds with either answer; keeping the other text is not a failure.
        QVERIFY(session.FileData.updateRecord());
        QCOMPARE(fixture.standIns.messages.shown().size(), 1);
        const QString asked = fixture.standIns.messages.shown().first().text;
        QVERIFY2(asked.contains(QLatin1String("Their note:\ntheirs")) &&
                     asked.contains(QLatin1String("Your note:\nmine")),
                 qPrintable(asked));
        QCOMPARE(fixture.catalog().files(disk, FileOrder::Natural).first().FileDesc, kept);
        QCOMPARE(session.FileData.description(), kept);
        // Either answer settles the edit, so nothing is left to save.
        QVERIFY(!session.FileData.hasPendingEdit());
    }

    void fileView_readsEveryPageInTheCatalogsOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("as logged") << int(FileOrder::Natural);
        QTest::newRow("by name") << int(FileOrder::FileName);
        QTest::newRow("by size") << int(FileOrder::FileSize);
    }

    void fileView_readsEveryPageInTheCatalogsOrder()
    {
        QFETCH(int, order);
        SessionFixture fixture;
        const qint64 disk = fixture.addDisk(QStringLiteral("big"));
        const qint64 other = fixture.addDisk(QStringLiteral("other"));
        // One transaction spares a commit for each of the 700 rows.
        fixture.catalog().database().transaction();
        // More rows than fit in two pages; names and sizes out of their logged order, some tied.
        for (int i = 0; i < 700; ++i) {
            // 337 and 700 share no factor, so n takes each value from 0 to 699 once, out of order:
            // 0, 337, 674, 311 and so on.
            const int n = (i * 337) % 700;
            // Every fifth file goes to the other disk, which leaves 560 on "big". Values of n from
            // 650 up repeat the names F0 to F49, and sizes repeat after 90 values, which makes the
            // ties.
            fixture.addFile(i % 5 == 0 ? other : disk, QStringLiteral("F%1.TXT").arg(n % 650), n % 90);
        }
        fixture.catalog().database().commit();
        Session &session = fixture.session;
        session.openViews();
        // The tester follows the model's signals for as long as it lives, so it is made before the
        // source changes.
        QAbstractItemModelTester tester(&session.FileData);

        session.FileData.setSource(disk, FileOrder(order));
        QVERIFY(session.FileData.refresh());
        // The catalog's full list is the measure; the view must give the same rows although it
        // reads them page by page.
        const QList<FileRecord> expected = fixture.catalog().files(disk, FileOrder(order));
        QCOMPARE(session.FileData.rowCount(), expected.size());
        // From the last row back, so pages are read out of turn.
        for (int row = int(expected.size()) - 1; row >= 0; --row) {
            // The ID tells apart files of the same name, so tied rows must also come in the
            // catalog's order.
            QCOMPARE(session.FileData.at(row).FileID, expected.at(row).FileID);
            QCOMPARE(session.FileData.at(row).FileName, expected.at(row).FileName);
        }
    }

    void fileView_noteOnALaterPageIsSavedToItsRow()
    {
        SessionFixture fixture;
        const qint64 disk = fixture.addDisk(QStringLiteral("big"));
        fixture.catalog().database().transaction();
        for (int i = 0; i < 600; ++i) {
            // Numbers are padded to three digits, as in F007.TXT.
            fixture.addFile(disk, QStringLiteral("F%1.TXT").arg(i, 3, 10, QLatin1Char('0')));
        }
        fixture.catalog().database().commit();
        Session &session = fixture.session;
        session.openViews();
        QVERIFY(session.FileData.setCurrentRow(530));
        // Kept now, because current() means another file once the row changes.
        const qint64 fileId = session.FileData.current().FileID;
        session.FileData.editDescription(QStringLiteral("page three"));
        // Leaving the row is what saves the note; there is no call to updateRecord() here.
        QVERIFY(session.FileData.setCurrentRow(0));

        QCOMPARE(session.FileData.at(530).FileDesc, QStringLiteral("page three"));
        // Goes through all 600 files, so a note saved to a wrong row, or to more than one, is
        // caught as well.
        for (const FileRecord &file : fixture.catalog().files(disk, FileOrder::Natural)) {
            QCOMPARE(file.FileDesc, file.FileID == fileId ? QStringLiteral("page three") : QString());
        }
    }

    void fileView_rowGoneSinceRefreshReadsEmpty()
    {
        SessionFixture fixture;
        const qint64 disk = fixture.addDisk(QStringLiteral("big"));
        for (int i = 0; i < 300; ++i) {
            fixture.addFile(disk, QStringLiteral("F%1.TXT").arg(i));
        }
        Session &session = fixture.session;
        session.openViews();
        const qint64 gone = fixture.catalog().files(disk, FileOrder::Natural).at(290).FileID;
        // The row is deleted straight in the database, so the view is not told and still counts
        // it.
        QSqlQuery remove(fixture.catalog().database());
        QVERIFY(remove.prepare(QStringLiteral("DELETE FROM Files WHERE FileID = ?")));
        remove.addBindValue(gone);
        QVERIFY(remove.exec());

        QCOMPARE(session.FileData.rowCount(), 300);
        // The view keeps the ID it learnt at the refresh, even though the record behind it can no
        // longer be read.
        QCOMPARE(session.FileData.at(290).FileID, gone);
        QCOMPARE(cell(session.FileData, 290, 0), QString());
        // The neighbours stay in their places: the rows after the gap do not move up by one.
        QCOMPARE(session.FileData.at(289).FileName, QStringLiteral("F289.TXT"));
        QCOMPARE(session.FileData.at(291).FileName, QStringLiteral("F291.TXT"));
    }

    void fileCells_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QDateTime>("stamp");
        QTest::addColumn<QStringList>("cells");
        // The cells are path with name, date, time and size. 14:07:08 shows as 2:07 PM, without
        // seconds or a leading zero.
        QTest::newRow("2048 bytes") << QStringLiteral("A:\\") << qint64(2048)
                                    << QDateTime(QDate(1998, 3, 3), QTime(14, 7, 8))
                                    << QStringList{"A:\\DOOM.ZIP", "03-Mar-98", "2:07 PM", "2,048"};
        // The hour after midnight reads as 12 AM, and a size of zero is shown as 0, not left
        // blank.
        QTest::newRow("empty file after midnight")
            << QStringLiteral("B:\\GAMES\\") << qint64(0) << QDateTime(QDate(2001, 12, 25), QTime(0, 5))
            << QStringList{"B:\\GAMES\\DOOM.ZIP", "25-Dec-01", "12:05 AM", "0"};
        // Noon reads as 12 PM, a one-digit day is padded to two, and a comma parts each group of
        // three digits.
        QTest::newRow("noon, over a million bytes")
            << QStringLiteral("A:\\") << qint64(1234567) << QDateTime(QDate(1995, 5, 5), QTime(12, 0))
            << QStringList{"A:\\DOOM.ZIP", "05-May-95", "12:00 PM", "1,234,567"};
    }

    void fileCells()
    {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        QFETCH(QDateTime, stamp);
        QFETCH(QStringList, cells);
        SessionFixture fixture;
        const qint64 disk = fixture.addDisk(QStringLiteral("disk"), {}, {}, 1000);
        fixture.addFile(disk, QStringLiteral("DOOM.ZIP"), size, stamp, false, path);
        fixture.session.openViews();
        for (int column = 0; column < cells.size(); ++column) {
            QCOMPARE(cell(fixture.session.FileData, 0, column), cells.at(column));
        }
        // The disk's space of 1000 is grouped in the same way and gets its unit.
        QCOMPARE(cell(fixture.session.DiskData, 0, 3), QStringLiteral("1,000 Kb"));
    }
};

// Runs without a GUI application, which is enough because the tests read models and create no
// widgets.
QTEST_GUILESS_MAIN(TestGridViews)
#include "tst_gridviews.moc"
