#include "platform/eventsounds.h"
#include "platform/folderbrowser.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "shell/windows/setsnd.h"
#include "support/standins.h"
#include "support/windowtests.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestSetSnd final : public QObject
{
    Q_OBJECT

private:
    QString ini() const { return m_home.filePath(QStringLiteral("voldex.ini")); }
    // Reads the file anew on each call and bypasses the session. A key that is not there compares
    // equal to an empty string.
    QString sound(const QString &key) const { return PrivateProfile::read(ini(), QStringLiteral("Sounds"), key); }
    // A failed QVERIFY in a helper marks the test as failed but returns only from the helper.
    void setSound(const QString &key, const QString &value)
    {
        QVERIFY(PrivateProfile::write(ini(), QStringLiteral("Sounds"), key, value));
    }
    // Shows that nothing at all was written, not just that one key kept its value. The tests that
    // use it call setSound first, so there is a file to read.
    QByteArray iniHash() const
    {
        QFile file(ini());
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // The dialog, widened by Assign unless narrow is asked for.
    enum Shape { Narrow, Wide };
    // Call it after setSound: the settings are read here, and values written later would not be in
    // the session when the dialog is built. The result can be null, so callers check it before
    // use.
    std::unique_ptr<SetSnd> open(const QString &folder = {}, Shape shape = Wide)
    {
        m_session->readSettings();
        // The first drive is the tree made by initTestCase. The second names a folder that is not
        // created, which makes it a drive that cannot be read.
        const QList<MountedVolume> drives{{m_drive, QStringLiteral("SOUNDS")},
                                          {m_drives.filePath(QStringLiteral("gone")), {}}};
        auto window = shown(std::make_unique<SetSnd>(
            *m_session, FolderBrowser(drives, folder.isEmpty() ? m_drive : folder, {QStringLiteral("*.WAV")})));
        if (window && shape == Wide) {
            // The sound chooser is hidden while the dialog is narrow, so tests that click or type
            // in its lists need this step.
            QTest::mouseClick(child<QPushButton>(window.get(), "btnAssign"), Qt::LeftButton);
        }
        return window;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_drives;
    // Initialised from m_drives, which therefore has to stay declared above it.
    QString m_drive = m_drives.filePath(QStringLiteral("sounds"));
    StandIns m_standIns;
    // Built on m_standIns.services, so it is declared after m_standIns and destroyed before it.
    std::unique_ptr<Session> m_session;

private Q_SLOTS:
    void initTestCase()
    {
        // The mixed case checks that the *.WAV filter ignores it, readme.txt that other files are
        // left out, and EMPTY and MORE give one folder without sounds and one with a single sound.
        QVERIFY(makeTree(m_drive, {"EMPTY/", "bell.wav", "Ding.WAV", "readme.txt", "MORE/zap.wav"}));
    }

    void init()
    {
        // Removed before the new session is made, so tests can take the mere existence of the file
        // as proof that something was written.
        QFile::remove(ini());
        // A new box also drops answers that an earlier test expected but did not use, and the
        // record of boxes shown.
        m_standIns.messages = ScriptedMessageBox();
        m_standIns.sound.played.clear();
        m_session = std::make_unique<Session>(m_home.path(), m_standIns.services);
    }

    // Sizes are given in twips, at 15 to a pixel: 3915 / 15 = 261, the least width accepted.
    void load_isNarrowWithTheFirstEventAndTheFirstWavHighlighted()
    {
        setSound(QStringLiteral("AddDisk"), QStringLiteral("/wav/add.wav"));
        setSound(QStringLiteral("PlaySounds"), QStringLiteral("1"));
        auto window = open({}, Narrow);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Sound Assignments"));
        // At least 3915 twips wide, the chooser hidden, every text whole.
        QVERIFY(window->width() >= 261);
        QVERIFY(!child<QListWidget>(window.get(), "WAVFiles")->isVisible());
        QCOMPARE(clippedTexts(*window), QStringList());
        QVERIFY(child<QCheckBox>(window.get(), "SoundChk")->isChecked());
        QCOMPARE(child<QListWidget>(window.get(), "Sounds")->currentItem()->text(), QStringLiteral("Adding a disk"));
        QCOMPARE(child<QLabel>(window.get(), "WAVName")->text(), QStringLiteral("/wav/add.wav"));
        auto *files = child<QListWidget>(window.get(), "WAVFiles");
        QVERIFY(!files->isVisible());
        // bell.wav and Ding.WAV: readme.txt fails the filter, and zap.wav lies one folder down.
        QCOMPARE(files->count(), 2);
        QCOMPARE(files->currentItem()->text(), QStringLiteral("bell.wav"));
        QVERIFY(child<QPushButton>(window.get(), "btnTest")->isEnabled());
        // Setting the tick while loading must not act as a click by the user, which would store
        // the opposite value.
        QCOMPARE(sound(QStringLiteral("PlaySounds")), QStringLiteral("1"));
    }

    // Assigns the same file to one line after another and looks at all keys after each step. The
    // list must be alphabetical and at the same time in the order of the SoundEvent codes, so an
    // event added out of order breaks one check or the other.
    void list_isAlphabeticalAndLineNActsOnCodeN()
    {
        auto window = open();
        QVERIFY(window);
        auto *events = child<QListWidget>(window.get(), "Sounds");
        auto *files = child<QListWidget>(window.get(), "WAVFiles");
        QStringList shown;
        for (int line = 0; line < events->count(); ++line) {
            shown.append(events->item(line)->text());
        }
        QStringList sorted = shown;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(shown.size(), soundEventCount);
        QCOMPARE(shown, sorted);
        QCOMPARE(shown.constFirst(), QStringLiteral("Adding a disk"));
        QCOMPARE(shown.constLast(), QStringLiteral("ZIP Information"));

        const QString bell = m_drive + QStringLiteral("/bell.wav");
        for (int line = 0; line < soundEventCount; ++line) {
            events->setCurrentRow(line);
            files->setFocus();
            // Return in the file list assigns the highlighted file, bell.wav, to the current
            // event.
            QTest::keyClick(files, Qt::Key_Return);
            // Exactly the keys of codes 0 to line hold the file.
            for (int code = 0; code < soundEventCount; ++code) {
                const QString key = soundEventKey(static_cast<SoundEvent>(code));
                QVERIFY2(sound(key) == (code <= line ? bell : QString()),
                         qPrintable(QStringLiteral("line %1, key %2").arg(line).arg(key)));
            }
        }
        QVERIFY(window->isVisible());
        // Assigning sounds leaves the on/off switch alone; it was not set, so it is still missing.
        QVERIFY(sound(QStringLiteral("PlaySounds")).isEmpty());
    }

    // Clear empties only the chosen event's file. The switch is stored in the same section of the
    // file but changes only through its tick box.
    void tickThenClear_emptiesTheEventNeverTheSwitch()
    {
        setSound(QStringLiteral("PlaySounds"), QStringLiteral("0"));
        setSound(QStringLiteral("MaintainDB"), QStringLiteral("/wav/fix.wav"));
        auto window = open();
        QVERIFY(window);
        auto *events = child<QListWidget>(window.get(), "Sounds");
        events->setCurrentItem(events->findItems(QStringLiteral("Maintain database"), Qt::MatchExactly).constFirst());
        auto *check = child<QCheckBox>(window.get(), "SoundChk");
        // Aims at the tick box itself, 6 pixels from the left edge and half way down, because the
        // middle of the widget may lie beyond its text.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        QCOMPARE(sound(QStringLiteral("PlaySounds")), QStringLiteral("1"));
        QCOMPARE(m_session->settings.SoundsOn, 1);
        QCOMPARE(child<QLabel>(window.get(), "WAVName")->text(), QStringLiteral("/wav/fix.wav"));

        QTest::mouseClick(child<QPushButton>(window.get(), "cmdClear"), Qt::LeftButton);
        QCOMPARE(sound(QStringLiteral("MaintainDB")), QString());
        QCOMPARE(sound(QStringLiteral("PlaySounds")), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(window.get(), "WAVName")->text(), QString());

        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        QCOMPARE(sound(QStringLiteral("PlaySounds")), QStringLiteral("0"));
        QCOMPARE(m_session->settings.SoundsOn, 0);
    }

    // The file is in the top folder of the drive, where folder and name must still be joined by a
    // single slash. No event was picked, so the first one, AddDisk, receives it.
    void doubleClickInTheDrivesRoot_storesOneSeparator()
    {
        auto window = open();
        QVERIFY(window);
        auto *files = child<QListWidget>(window.get(), "WAVFiles");
        doubleClickItem(files, itemNamed(files, QStringLiteral("Ding.WAV")));
        const QString expected = m_drive + QStringLiteral("/Ding.WAV");
        QCOMPARE(sound(QStringLiteral("AddDisk")), expected);
        QCOMPARE(child<QLabel>(window.get(), "WAVName")->text(), expected);
    }

    // Letters and arrow keys in the file list may move the highlight but must not assign. The hash
    // is taken after opening, so only the typing is measured.
    void typingInTheFileList_changesNothing()
    {
        setSound(QStringLiteral("AddDisk"), QStringLiteral("/wav/keep.wav"));
        auto window = open();
        QVERIFY(window);
        const QByteArray before = iniHash();
        auto *files = child<QListWidget>(window.get(), "WAVFiles");
        files->setFocus();
        QTest::keyClicks(files, QStringLiteral("dbx d"));
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(iniHash(), before);
        QCOMPARE(child<QLabel>(window.get(), "WAVName")->text(), QStringLiteral("/wav/keep.wav"));
    }

    // The Test button plays the highlighted file, not the one assigned to the event, and does so
    // even when sounds are switched off.
    void test_playsWithSoundsOffAndAssignsNothing()
    {
        setSound(QStringLiteral("PlaySounds"), QStringLiteral("0"));
        auto window = open();
        QVERIFY(window);
        const QByteArray before = iniHash();
        QTest::mouseClick(child<QPushButton>(window.get(), "btnTest"), Qt::LeftButton);
        QCOMPARE(m_standIns.sound.played, QStringList{m_drive + QStringLiteral("/bell.wav")});
        QCOMPARE(iniHash(), before);
    }

    void test_isEnabledOnlyWhileAWavIsHighlighted()
    {
        auto window = open(m_drive + QStringLiteral("/EMPTY"));
        QVERIFY(window);
        auto *test = child<QPushButton>(window.get(), "btnTest");
        auto *folders = child<QListWidget>(window.get(), "WAVDir");
        auto *files = child<QListWidget>(window.get(), "WAVFiles");
        QCOMPARE(files->count(), 0);
        QVERIFY(!test->isEnabled());
        // Enter in an empty file list assigns nothing.
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Return);
        // init removed the file and opening does not create it, so its absence shows that Enter
        // stored nothing.
        QVERIFY(!QFile::exists(ini()));

        folders->setFocus();
        folders->setCurrentRow(0); // the drive's root, above EMPTY
        // Entering a folder fills the file list and highlights its first file, which is what
        // enables the Test button again.
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(files->currentItem()->text(), QStringLiteral("bell.wav"));
        QVERIFY(test->isEnabled());
        doubleClickItem(folders, itemNamed(folders, QStringLiteral("MORE")));
        QCOMPARE(files->currentItem()->text(), QStringLiteral("zap.wav"));
        QVERIFY(test->isEnabled());
        QVERIFY(window->isVisible());
        QVERIFY(!QFile::exists(ini()));
    }

    void unreadableDrive_showsTheDeviceMessageAndTheListsStay()
    {
        auto window = open();
        QVERIFY(window);
        QCOMPARE(child<QComboBox>(window.get(), "WAVDrive")->currentText(), m_drive + QStringLiteral(" [SOUNDS]"));
        // The check is shared with the file manager window's tests, so it is handed the object
        // names of the drive, folder and file lists.
        checkUnreadableDrive(window.get(), m_standIns.messages, "WAVDrive", "WAVDir", "WAVFiles", m_drive);
    }

    // Pressed twice because the second press finds the dialog already wide: it must stay so and be
    // centred still. The least width is 7935 / 15 = 529 pixels.
    void assign_widensAndCentresEachTime()
    {
        auto window = open({}, Narrow);
        QVERIFY(window);
        const int narrow = window->width();
        for (int press = 1; press <= 2; ++press) {
            QTest::mouseClick(child<QPushButton>(window.get(), "btnAssign"), Qt::LeftButton);
            QVERIFY(window->wide());
            // At least 7935 twips wide, the chooser beside the events, every text whole.
            QVERIFY(window->width() >= 529);
            const auto *events = child<QListWidget>(window.get(), "Sounds");
            const QPoint files = child<QListWidget>(window.get(), "WAVFiles")->mapTo(window.get(), QPoint());
            // Both positions are mapped to the window first, since coordinates inside different
            // parents cannot be compared.
            QVERIFY(files.x() > events->mapTo(window.get(), QPoint(events->width(), 0)).x());
            QVERIFY(window->width() > narrow);
            QCOMPARE(clippedTexts(*window), QStringList());
            const QRect outer = window->frameGeometry();
            // The screen is taken as 1024 x 768 and the frame counts as part of the window: 600
            // pixels wide gives a left edge at (1024 - 600) / 2 = 212.
            QCOMPARE(outer.topLeft(), QPoint((1024 - outer.width()) / 2, (768 - outer.height()) / 2));
        }
    }

    // Neither the tick nor the file name may show a value that could not be stored. Each of the
    // two attempts reports its own failure, hence two expected boxes.
    void unwritableSettings_areReportedAndNothingShown()
    {
        // The settings file's folder is gone.
        m_session = std::make_unique<Session>(m_home.filePath(QStringLiteral("gone")), m_standIns.services);
        auto window = open();
        QVERIFY(window);
        m_standIns.messages.expect(MessageBox::Ok);
        m_standIns.messages.expect(MessageBox::Ok);
        auto *check = child<QCheckBox>(window.get(), "SoundChk");
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        // The click ticked the box, so finding it clear means that the dialog took the tick back
        // after the write failed.
        QVERIFY(!check->isChecked());
        QCOMPARE(m_session->settings.SoundsOn, 0);
        auto *files = child<QListWidget>(window.get(), "WAVFiles");
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Return);
        QCOMPARE(child<QLabel>(window.get(), "WAVName")->text(), QString());
        QCOMPARE(m_standIns.messages.shown().size(), 2);
    }

    void assignSounds_opensNarrowInTheHomeFolderAndDoneCloses()
    {
        // The chooser starts in the home folder, whatever the working folder is.
        const QByteArray before = qgetenv("HOME");
        // MORE holds only zap.wav, so the file list alone tells which folder the chooser started
        // in.
        qputenv("HOME", QFile::encodeName(m_drive + QStringLiteral("/MORE")));
        QStringList files;
        bool narrow = false;
        // AssignSounds does not return until its dialog closes, so the checks on the open dialog
        // go into a callback. It only records values: a failed check there would leave the
        // callback before Done is clicked, with the dialog still open.
        QVERIFY(whileModal<SetSnd>([this] { AssignSounds(*m_session, nullptr); },
                                   [&](SetSnd &modal) {
                                       narrow = !modal.wide() && !child<QListWidget>(&modal, "WAVFiles")->isVisible();
                                       auto *list = child<QListWidget>(&modal, "WAVFiles");
                                       for (int row = 0; row < list->count(); ++row) {
                                           files.append(list->item(row)->text());
                                       }
                                       child<QPushButton>(&modal, "btnDone")->click();
                                   }));
        qputenv("HOME", before);
        QVERIFY(narrow);
        QCOMPARE(files, QStringList{QStringLiteral("zap.wav")});
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestSetSnd)
#include "tst_setsnd.moc"
