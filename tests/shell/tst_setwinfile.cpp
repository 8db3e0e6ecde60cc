/*
 * Works the SetWinFile window, where a command line for the file manager is typed or picked from
 * drive, folder and file lists, and compares the result with the settings file and the session.
 * init starts each test without a settings file and with a session that has already read its
 * settings, so FileManagerPath begins empty. The lists are hidden until Browse is clicked, and
 * tests that use them click it first. Picking a file only fills the text box; storing the line is
 * left to cmdAccept.
 */
#include "platform/folderbrowser.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "shell/windows/setwinfile.h"
#include "support/standins.h"
#include "support/windowtests.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestSetWinFile final : public QObject
{
    Q_OBJECT

private:
    QString ini() const { return m_home.filePath(QStringLiteral("voldex.ini")); }
    // Reads the line from the file, so that a value kept only in the session does not pass for a
    // stored one.
    QString storedLine() const
    {
        return PrivateProfile::read(ini(), QStringLiteral("WinFile"), QStringLiteral("MyWinFile"));
    }

    // Does not read the settings again; init has done that. A line written to the file in between
    // is thus unknown to the session, which the load test relies on.
    std::unique_ptr<SetWinFile> open()
    {
        // The second drive's folder is not created, so choosing it fails. No file filter is given,
        // and files without an extension are listed as well.
        const QList<MountedVolume> drives{{m_drive, {}}, {m_drives.filePath(QStringLiteral("gone")), {}}};
        return shown(std::make_unique<SetWinFile>(*m_session, FolderBrowser(drives, m_drive)));
    }

    QTemporaryDir m_home;
    QTemporaryDir m_drives;
    // Initialised from m_drives, which therefore has to stay declared above it.
    QString m_drive = m_drives.filePath(QStringLiteral("floppy"));
    StandIns m_standIns;
    std::unique_ptr<Session> m_session;

private Q_SLOTS:
    // Two files at the top and one in TOOLS, so the file list shows by its count or its first name
    // which folder is open.
    void initTestCase() { QVERIFY(makeTree(m_drive, {"fm.sh", "viewer", "TOOLS/xfm"})); }

    void init()
    {
        QFile::remove(ini());
        m_standIns.messages = ScriptedMessageBox();
        // The session comes after the file is removed, so nothing stored by an earlier test is
        // read into it.
        m_session = std::make_unique<Session>(m_home.path(), m_standIns.services);
        m_session->readSettings();
    }

    // The least size is 6015 / 15 = 401 by 1995 / 15 = 133 pixels. expandedTo takes the larger
    // value in each direction, so the comparison holds only if the window is at least that wide
    // and that high.
    void load_isCompactWithTheLineReadAnewAndSelected()
    {
        // Written after start-up: the window reads the file, not FileManagerPath.
        QVERIFY(PrivateProfile::write(ini(), QStringLiteral("WinFile"), QStringLiteral("MyWinFile"),
                                      QStringLiteral("/usr/bin/fm --tree")));
        auto window = open();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Set File Manager"));
        // At least 6015 x 1995 twips, the buttons under the line's box, every text whole.
        QCOMPARE(window->size().expandedTo(QSize(401, 133)), window->size());
        QVERIFY(!window->expanded());
        QVERIFY(!child<QFrame>(window.get(), "DFrame")->isVisible());
        QVERIFY(child<QPushButton>(window.get(), "cmdAccept")->y() >
                child<QFrame>(window.get(), "Mh3dFrame1")->geometry().bottom());
        QCOMPARE(clippedTexts(*window), QStringList());
        auto *nfile = child<QLineEdit>(window.get(), "NFile");
        QCOMPARE(nfile->text(), QStringLiteral("/usr/bin/fm --tree"));
        // Clears the selection made on opening and moves the focus away, so that the click has to
        // select the text by itself.
        nfile->deselect();
        child<QPushButton>(window.get(), "cmdBrowse")->setFocus();
        QTest::mouseClick(nfile, Qt::LeftButton, {}, QPoint(5, nfile->height() / 2));
        // Waits for the selection, which may be made only after the click has been handled.
        QTRY_COMPARE(nfile->selectedText(), nfile->text());
    }

    // The second press finds the window already expanded; it must not fold it up again and must
    // leave it centred. The least height grows to 4995 / 15 = 333 pixels.
    void browse_expandsAndCentresEachTime()
    {
        auto window = open();
        QVERIFY(window);
        auto *browse = child<QPushButton>(window.get(), "cmdBrowse");
        for (int press = 1; press <= 2; ++press) {
            QTest::mouseClick(browse, Qt::LeftButton);
            QVERIFY(window->expanded());
            // At least 6015 x 4995 twips, the buttons under the lists.
            QCOMPARE(window->size().expandedTo(QSize(401, 333)), window->size());
            QVERIFY(child<QPushButton>(window.get(), "cmdCancel")->y() >
                    child<QFrame>(window.get(), "DFrame")->geometry().bottom());
            QVERIFY(child<QListWidget>(window.get(), "File1")->isVisible());
            const QSize outer = window->frameGeometry().size();
            QCOMPARE(window->frameGeometry().topLeft(), QPoint((1024 - outer.width()) / 2, (768 - outer.height()) / 2));
        }
        // fm.sh and viewer; the file inside TOOLS is not counted.
        QCOMPARE(child<QListWidget>(window.get(), "File1")->count(), 2);
    }

    // Arguments and quotes must come back exactly as typed, since the box holds a whole command
    // line and not just a path.
    void accept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("empty box keeps the window open") << QString() << false;
        QTest::newRow("a program and an argument") << QStringLiteral("/usr/bin/fm /media/floppy") << true;
        QTest::newRow("a quoted path") << QStringLiteral("\"/opt/My Tools/fm\" --x") << true;
    }

    void accept()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        // A marker that is neither empty nor one of the typed lines, so a refused empty box can be
        // told from one that overwrote the setting.
        m_session->settings.FileManagerPath = QStringLiteral("before");
        auto window = open();
        QVERIFY(window);
        child<QLineEdit>(window.get(), "NFile")->setText(typed);
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdAccept"), Qt::LeftButton);
        QCOMPARE(window->isVisible(), !closes);
        QCOMPARE(m_session->settings.FileManagerPath, closes ? typed : QStringLiteral("before"));
        QCOMPARE(storedLine(), closes ? typed : QString());
        // A refused line must not even create the file, while an accepted one has to.
        QCOMPARE(QFile::exists(ini()), closes);
    }

    void cancel_storesNothing()
    {
        auto window = open();
        QVERIFY(window);
        child<QLineEdit>(window.get(), "NFile")->setText(QStringLiteral("/usr/bin/fm"));
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdCancel"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QVERIFY(!QFile::exists(ini()));
        QVERIFY(m_session->settings.FileManagerPath.isEmpty());
    }

    void unwritableSettings_areReportedAndTheWindowStays()
    {
        // The settings file's folder is gone.
        m_session = std::make_unique<Session>(m_home.filePath(QStringLiteral("gone")), m_standIns.services);
        // init read the settings for the session it made; this one replaces it and needs its own
        // reading.
        m_session->readSettings();
        auto window = open();
        QVERIFY(window);
        child<QLineEdit>(window.get(), "NFile")->setText(QStringLiteral("/usr/bin/fm"));
        // The answer is queued before the click, because the box opens while the click is being
        // handled.
        m_standIns.messages.expect(MessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdAccept"), Qt::LeftButton);
        QCOMPARE(m_standIns.messages.shown().size(), 1);
        QCOMPARE(m_standIns.messages.shown().constFirst().code, 16);
        QVERIFY(window->isVisible());
        // The session keeps its old value when the file cannot be written, so it does not run
        // ahead of what is stored.
        QVERIFY(m_session->settings.FileManagerPath.isEmpty());
    }

    // Taking a file from the list puts its full path in the box but neither closes the window nor
    // writes the settings, so the user can still add arguments.
    void fileList_doubleClickAndEnterTakeTheFile()
    {
        auto window = open();
        QVERIFY(window);
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdBrowse"), Qt::LeftButton);
        auto *nfile = child<QLineEdit>(window.get(), "NFile");
        auto *files = child<QListWidget>(window.get(), "File1");
        doubleClickItem(files, itemNamed(files, QStringLiteral("viewer")));
        QCOMPARE(nfile->text(), m_drive + QStringLiteral("/viewer"));

        // Enter takes the highlighted entry, not the one double-clicked last.
        files->setFocus();
        // viewer is the second entry after fm.sh, so one step up changes the highlight while the
        // box still shows viewer.
        QTest::keyClick(files, Qt::Key_Up);
        QCOMPARE(files->currentItem()->text(), QStringLiteral("fm.sh"));
        QTest::keyClick(files, Qt::Key_Return);
        QCOMPARE(nfile->text(), m_drive + QStringLiteral("/fm.sh"));
        QVERIFY(window->isVisible());
        QVERIFY(!QFile::exists(ini()));
    }

    void folderList_enterOpensTheHighlightedFolder()
    {
        auto window = open();
        QVERIFY(window);
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdBrowse"), Qt::LeftButton);
        auto *folders = child<QListWidget>(window.get(), "Dir1");
        folders->setFocus();
        folders->setCurrentItem(itemNamed(folders, QStringLiteral("TOOLS")));
        // Key_Enter is the key on the number pad and differs from Key_Return on the main keyboard,
        // so both need handling.
        QTest::keyClick(folders, Qt::Key_Enter);
        QCOMPARE(child<QListWidget>(window.get(), "File1")->item(0)->text(), QStringLiteral("xfm"));
        // Folder names are drawn indented by their depth, hence the trimming.
        QCOMPARE(folders->currentItem()->text().trimmed(), QStringLiteral("TOOLS"));
        QVERIFY(window->isVisible());
    }

    // Typing a name finds its line: folders by their name however deep they are drawn, drives by
    // the name of their folder. The lists are named for a screen reader.
    void typeAhead_findsNamesInTheDriveAndFolderLists()
    {
        auto window = open();
        QVERIFY(window);
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdBrowse"), Qt::LeftButton);
        auto *folders = child<QListWidget>(window.get(), "Dir1");
        QCOMPARE(folders->accessibleName(), QStringLiteral("Folders"));
        QCOMPARE(child<QWidget>(window.get(), "File1")->accessibleName(), QStringLiteral("Files"));
        folders->setFocus();
        // Starts on the top folder, so that only the typed letters can have moved the highlight to
        // TOOLS.
        folders->setCurrentRow(0);
        QTest::keyClicks(folders, QStringLiteral("to"));
        // The item's user data holds the full path, free of the indentation in its text.
        QCOMPARE(folders->currentItem()->data(Qt::UserRole).toString(), m_drive + QStringLiteral("/TOOLS"));

        auto *drives = child<QComboBox>(window.get(), "Drive1");
        QCOMPARE(drives->accessibleName(), QStringLiteral("Drives"));
        // Queued first, because typing in the closed drive box chooses the drive at once and the
        // failure is reported straight away.
        m_standIns.messages.expect(MessageBox::Ok);
        drives->setFocus();
        QTest::keyClick(drives, Qt::Key_G);
        QCOMPARE(m_standIns.messages.shown().size(), 1); // "gone" chosen: it cannot be read
    }

    void unreadableDrive_showsTheDeviceMessageAndTheListsStay()
    {
        auto window = open();
        QVERIFY(window);
        // The lists have to be visible before the shared check can work them.
        QTest::mouseClick(child<QPushButton>(window.get(), "cmdBrowse"), Qt::LeftButton);
        checkUnreadableDrive(window.get(), m_standIns.messages, "Drive1", "Dir1", "File1", m_drive);
    }

    void chooseFileManager_opensCentredAndModal()
    {
        QVERIFY(PrivateProfile::write(ini(), QStringLiteral("WinFile"), QStringLiteral("MyWinFile"),
                                      QStringLiteral("/usr/bin/fm")));
        QString seen;
        // The callback stores the centre of the frame and the text, and then cancels. They are
        // compared after the modal window has closed, because a failed check inside the callback
        // would skip the click that ends it.
        QPoint place;
        QVERIFY(whileModal<SetWinFile>([this] { ChooseFileManager(*m_session, nullptr); },
                                       [&](SetWinFile &modal) {
                                           seen = child<QLineEdit>(&modal, "NFile")->text();
                                           place = modal.frameGeometry().topLeft() +
                                                   QPoint(modal.frameGeometry().width() / 2,
                                                          modal.frameGeometry().height() / 2);
                                           child<QPushButton>(&modal, "cmdCancel")->click();
                                       }));
        QCOMPARE(seen, QStringLiteral("/usr/bin/fm"));
        // The centre of a 1024 x 768 screen is (512, 384). Halving odd sizes can lose a pixel each
        // way: a frame 401 wide starts at 311, and 311 + 200 = 511. With an odd height as well the
        // distance adds up to 2.
        QVERIFY((place - QPoint(512, 384)).manhattanLength() <= 2);
    }
};

QTEST_MAIN(TestSetWinFile)
#include "tst_setwinfile.moc"
