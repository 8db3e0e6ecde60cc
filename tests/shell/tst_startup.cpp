/*
 * Runs the program's start-up and shutdown from end to end against temporary folders. Each test
 * prepares its files, builds a StandIns and a Session over its services, then calls StartProgram
 * and judges the outcome from the returned window, the messages shown, the catalog and the files
 * on disk. A null window means that start-up was refused. Settings are written before the Session
 * that reads them is built, and a message box that a test provokes is announced with expect()
 * before StartProgram runs.
 */
#include "catalog/catalog.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "shell/windows/main.h"
#include "support/readonlypath.h"
#include "support/serverfixture.h"
#include "support/standins.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// A folder reads as empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file or one that cannot be opened gives the same empty result, so callers cannot
    // tell these cases apart.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// A folder and a missing file both hash as empty bytes, which is why
// unusableFile_isNamedAndLeftAlone compares the folder listing as well.
QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills the table for
// the slot it is named after, which then runs once for each row. The class has no fields, so every
// test sets up its own state.
class TestStartup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStart_makesHomeAndEmptyCatalog()
    {
        QTemporaryDir dir;
        // Neither "new" nor "home" exists yet, so start-up has to make both levels.
        const QString home = dir.filePath(QStringLiteral("new/home"));
        StandIns standIns;
        Session session(home, standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(QFile::exists(home + QStringLiteral("/voldex.mdb")));
        QVERIFY2(!QFile::exists(home + QStringLiteral("/voldex.ini")), "start-up wrote the settings file");
        // Opened again by its path instead of through the session, so this looks at the file that
        // start-up really made.
        QCOMPARE(Catalog::open(session.settings.CatalogPath)->disks(DiskOrder::DiskName).size(), 0);
        QVERIFY(standIns.messages.shown().isEmpty());
        // An override cursor applies to the whole application until it is restored, so one left
        // behind by start-up would show here.
        QVERIFY(!QApplication::overrideCursor());
        // The expected date is a constant, so this holds only while the status bar does not take
        // its date from the machine's clock.
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("StatBar"))->text(),
                 QStringLiteral("Tuesday, March 03, 1998"));
        QCOMPARE(main->statusDisplayMode(), 1);
        QCOMPARE(main->findChild<QTableView *>(QStringLiteral("grdDisks"))->model()->rowCount(), 0);
    }

    void startThenShutDown_playsBothSoundsAndSavesTheNote()
    {
        QTemporaryDir home;
        const QString ini = home.filePath(QStringLiteral("voldex.ini"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("StartProgram"), QStringLiteral("/hi.wav"));
        PrivateProfile::write(ini, QStringLiteral("Sounds"), QStringLiteral("EndProgram"), QStringLiteral("/bye.wav"));
        {
            // The inner scope lets go of the test's own catalog before the program opens the same
            // file.
            auto catalog = Catalog::create(home.filePath(QStringLiteral("voldex.mdb")));
            catalog->addDisk({0, QStringLiteral("Games"), QStringLiteral("3½"), QStringLiteral("1.44 MB"), 12, {}});
        }
        // Taken before the session exists, so that a write made by start-up counts as a change
        // too.
        const QByteArray iniBefore = readAll(ini);

        StandIns standIns;
        Session session(home.path(), standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        // Only the first sound may have been played by now; the second belongs to the close.
        QCOMPARE(standIns.sound.played, QStringList{QStringLiteral("/hi.wav")});
        auto *txtDisk = main->findChild<QPlainTextEdit *>(QStringLiteral("txtDisk"));
        txtDisk->setFocus();
        // The text is typed and never saved explicitly: the check further down passes only if
        // closing the window stores the pending edit.
        QTest::keyClicks(txtDisk, QStringLiteral("boxed"));
        // Closing the window ends the program's event loop.
        QTimer::singleShot(0, main.get(), &QWidget::close);
        // exec() blocks until the loop ends, so the close had to be queued beforehand. Closing the
        // last window makes Qt quit the loop, and a normal quit returns 0.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!main->isVisible());
        QCOMPARE(standIns.sound.played, QStringList({"/hi.wav", "/bye.wav"}));
        QCOMPARE(session.catalog()->disks(DiskOrder::DiskName).at(0).Description, QStringLiteral("boxed"));
        // The close keeps the window's place, and changes nothing else of the settings.
        const QByteArray iniAfter = readAll(ini);
        QVERIFY(!PrivateProfile::read(ini, QStringLiteral("Window"), QStringLiteral("Geometry")).isEmpty());
        // Compares the text in front of the new section, so it also requires that [Window] is
        // added after the existing sections. Trimming ignores blank lines at the seam.
        QCOMPARE(iniAfter.left(iniAfter.indexOf("[Window]")).trimmed(), iniBefore.trimmed());
    }

    void unusableFile_isNamedAndLeftAlone_data()
    {
        // The kind column tells the test how to build the obstacle. The problem column uses %path
        // and %folder because the temporary folder has no name yet when the table is filled.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not a catalog") << "not a catalog"
                                       << "voldex.mdb"
                                       << "%path is not a Voldex catalog.\nfile is not a database";
        QTest::newRow("read-only home folder")
            << "read-only home folder"
            << "voldex.mdb"
            << "The catalog %path cannot be changed: its folder %folder is read-only.";
        QTest::newRow("settings file is a folder") << "folder"
                                                   << "voldex.ini"
                                                   << "The settings file %path is a folder, not a file.";
        QTest::newRow("binary settings file") << "binary"
                                              << "voldex.ini"
                                              << "The settings file %path is not a text file.";
    }

    // Start-up stops with one message naming the file; nothing is made or written.
    void unusableFile_isNamedAndLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, problem);
        QTemporaryDir home;
        const QString path = home.filePath(name);
        // Filled for one row only. It is declared after home, so it is destroyed first even when a
        // check returns early, and the temporary folder is removed after that.
        std::optional<ReadOnlyPath> readOnly;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("read-only home folder")) {
            // The catalog has to be made before its folder turns read-only.
            Catalog::create(path)->addDisk({0, QStringLiteral("Games"), {}, {}, 0, {}});
            readOnly.emplace(home.path());
            // Some users, such as root, can write in spite of the permissions; the row would then
            // prove nothing and is skipped.
            if (!readOnly->holds()) {
                QSKIP("this file system cannot make a folder that this user cannot write");
            }
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The length is given because the text holds a zero byte: 7 bytes of "[Paths]", the
            // zero, and 16 more make 24. Without it the array would end at the zero and the file
            // would look like plain text. The other row writes 21 bytes 100 times, 2100 in all.
            file.write(kind == QLatin1String("binary") ? QByteArray("[Paths]\0DatabasePath=/x\n", 24)
                                                       : QByteArray("not a catalog at all\n").repeated(100));
        }
        const QByteArray before = hashOf(path);
        // Compared again at the end, so a file that start-up adds beside the unusable one is
        // noticed as well.
        const QStringList entries = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        StandIns standIns;
        standIns.messages.expect(MessageBox::Ok);
        Session session(home.path(), standIns.services);
        QVERIFY(!StartProgram(session));
        readOnly.reset();
        QCOMPARE(standIns.messages.shown().size(), 1);
        const QString text = standIns.messages.shown()[0].text;
        // The row's text becomes the real message here, once the temporary paths are known.
        problem.replace(QStringLiteral("%path"), path).replace(QStringLiteral("%folder"), home.path());
        // Only the beginning has to match, so the message may go on with further detail after the
        // row's text.
        QCOMPARE(text.left(problem.size()), problem);
        QCOMPARE(standIns.messages.shown()[0].code, 16);
        QCOMPARE(standIns.messages.shown()[0].title, QStringLiteral("Voldex"));
        QCOMPARE(hashOf(path), before);
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
        QVERIFY(standIns.sound.played.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void missingCatalogFolder_isReportedAndNothingMade()
    {
        QTemporaryDir home;
        const QString missing = home.filePath(QStringLiteral("gone"));
        // The settings name a folder that is never created. Unlike the home folder of the first
        // test, start-up must not make this one.
        PrivateProfile::write(home.filePath(QStringLiteral("voldex.ini")), QStringLiteral("Paths"),
                              QStringLiteral("DatabasePath"), missing);
        StandIns standIns;
        standIns.messages.expect(MessageBox::Ok);
        Session session(home.path(), standIns.services);
        QVERIFY(!StartProgram(session));
        // value(0) yields an empty message when none was shown, so the comparison fails cleanly
        // instead of reading past the list's end. The single arg() fills both places marked %1.
        QCOMPARE(standIns.messages.shown().value(0).text,
                 QStringLiteral("The catalog %1/voldex.mdb cannot be opened: its folder %1 does not exist.\n"
                                "unable to open database file")
                     .arg(missing));
        QVERIFY(!QFile::exists(missing));
    }

    void windowSize_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("640 pixels") << 640 << true;
        QTest::newRow("800 pixels") << 800 << false;
        QTest::newRow("1920 pixels") << 1920 << false;
    }

    void windowSize()
    {
        QFETCH(int, screenWidth);
        QFETCH(bool, maximized);
        QTemporaryDir home;
        StandIns standIns;
        // The height is 480 in every row, less than the window's 492, yet only the 640 row expects
        // a maximized window: the width makes the difference.
        standIns.screen.size = QSize(screenWidth, 480);
        Session session(home.path(), standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        QCOMPARE(main->isMaximized(), maximized);
        if (maximized) {
            return;
        }
        // 9780 x 7380 twips at 96 dpi at first; it then takes the size it is given, maximizes,
        // and opens again as it was left, its splitter too.
        QCOMPARE(main->frameGeometry().size(), QSize(652, 492));
        main->resize(700, 560);
        QCOMPARE(main->size(), QSize(700, 560));
        auto *splitter = main->findChild<QSplitter *>(QStringLiteral("splitter"));
        QVERIFY(splitter);
        splitter->setSizes({100, 300});
        // The splitter fits the requested sizes to the room it has, so the values it really took
        // are read back for the later comparison.
        const QList<int> panes = splitter->sizes();
        main->showMaximized();
        QVERIFY(main->isMaximized());
        main->showNormal();
        // Leaving the maximized state may take a few turns of the event loop, hence the retrying
        // comparison.
        QTRY_COMPARE(main->size(), QSize(700, 560));
        // The window is destroyed here without being closed, so its place is saved by hand first.
        main->saveWindowPlace();
        main.reset();

        // A fresh session over the same home folder, so the size and the panes can only come from
        // what the first run stored.
        Session again(home.path(), standIns.services);
        main = StartProgram(again);
        QVERIFY(main);
        QCOMPARE(main->size(), QSize(700, 560));
        QCOMPARE(main->findChild<QSplitter *>(QStringLiteral("splitter"))->sizes(), panes);
    }

    void catalogOverride_opensThatCatalogAndLeavesTheSettings_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("a catalog") << true;
        QTest::newRow("no file yet") << false;
    }

    // The catalog named for the run is opened (or made) in place of the one voldex.ini names.
    void catalogOverride_opensThatCatalogAndLeavesTheSettings()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString named = dir.filePath(QStringLiteral("named"));
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(named));
        const QString ini = home + QStringLiteral("/voldex.ini");
        PrivateProfile::write(ini, QStringLiteral("Paths"), QStringLiteral("DatabasePath"), named);
        // This catalog exists and holds a row of its own, so opening it by mistake would show up
        // as "Named" in the list of disks.
        Catalog::create(named + QStringLiteral("/voldex.mdb"))->addDisk({0, QStringLiteral("Named"), {}, {}, 0, {}});
        const QString picked = dir.filePath(QStringLiteral("picked.db"));
        if (exists) {
            Catalog::create(picked)->addDisk({0, QStringLiteral("Picked"), {}, {}, 0, {}});
        }
        const QByteArray iniBefore = hashOf(ini);

        StandIns standIns;
        Session session(home, standIns.services);
        // Set on the session and not in voldex.ini, and before StartProgram, which chooses the
        // catalog.
        session.settings.CatalogOverride = picked;
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        QVERIFY(standIns.messages.shown().isEmpty());
        QCOMPARE(session.settings.CatalogPath, picked);
        QCOMPARE(session.settings.CatalogFolder, dir.path());
        QStringList disks;
        for (const DiskRecord &disk : session.catalog()->disks(DiskOrder::DiskName)) {
            disks.append(disk.DiskName);
        }
        // With no file at the picked path a new, empty catalog is expected there, not a fall back
        // to the named one.
        QCOMPARE(disks, exists ? QStringList{QStringLiteral("Picked")} : QStringList());
        QVERIFY(QFile::exists(picked));
        QCOMPARE(hashOf(ini), iniBefore);
        QVERIFY(!QFile::exists(home + QStringLiteral("/voldex.mdb")));
    }

    // voldex.ini names a catalog on a server: the program makes it there on its first start and
    // says so, and the grids show the server's rows.
    void startup_opensTheServersCatalog()
    {
        VOLDEX_SERVER_DATABASE(url, QStringLiteral("voldex_startup"));
        QTemporaryDir home;
        PrivateProfile::write(home.filePath(QStringLiteral("voldex.ini")), QStringLiteral("Paths"),
                              QStringLiteral("Database"), url);
        {
            // The first run ends with this scope, so the second session finds the added row only
            // if it reached the server.
            StandIns standIns;
            standIns.messages.expect(MessageBox::Ok);
            Session session(home.path(), standIns.services);
            std::unique_ptr<Main> main = StartProgram(session);
            QVERIFY(main);
            QCOMPARE(standIns.messages.shown().size(), 1);
            QCOMPARE(standIns.messages.shown().first().text,
                     QStringLiteral("The catalog %1 was made on the server.").arg(url));
            QCOMPARE(session.settings.CatalogPath, url);
            session.catalog()->addDisk({0, QStringLiteral("Shared"), {}, {}, 0, {}});
        }
        StandIns standIns;
        Session session(home.path(), standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);
        // No message is expected this time, as the catalog already exists.
        QVERIFY(standIns.messages.shown().isEmpty());
        QCOMPARE(session.DiskData.rowCount(), 1);
        QCOMPARE(session.DiskData.current().DiskName, QStringLiteral("Shared"));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("voldex.mdb"))));
    }

    // The main window and the dialogs, which set no icon of their own, show the application icon.
    void startup_givesEveryWindowTheApplicationIcon()
    {
        QTemporaryDir home;
        StandIns standIns;
        Session session(home.path(), standIns.services);
        std::unique_ptr<Main> main = StartProgram(session);
        QVERIFY(main);

        QImage drawn(48, 48, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            // The painter must be finished before the image is compared, so it lives in its own
            // scope.
            QPainter painter(&drawn);
            QSvgRenderer(QStringLiteral(":/icons/voldex.svg")).render(&painter);
        }
        const QIcon icon = main->windowIcon();
        QCOMPARE(icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
        QVERIFY(!icon.pixmap(16).isNull());

        // Stays unset if the timer never finds a dialog, so it cannot then equal a real icon key.
        std::optional<qint64> dialogIcon;
        QString dialog;
        // Queued before the action is triggered, because a modal dialog holds up trigger() until
        // it closes. The timer fires inside the dialog's own event loop, records what it needs and
        // closes it.
        QTimer::singleShot(0, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            dialog = modal->objectName();
            dialogIcon = modal->windowIcon().cacheKey();
            modal->close();
        });
        main->findChild<QAction *>(QStringLiteral("aboutopt"))->trigger();
        QCOMPARE(dialog, QStringLiteral("AboutBox"));
        // Equal cache keys mean that both windows share the same icon data, a stricter test than
        // icons that merely look alike.
        QCOMPARE(dialogIcon, std::optional<qint64>(icon.cacheKey()));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here for its
// meta-object to be built.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
