#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "logging/windows/adddisk.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "support/modalscript.h"
#include "support/standins.h"
#include "support/zipfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

template <typename Widget>
Widget *control(QWidget &dialog, const char *name)
{
    auto *widget = dialog.findChild<Widget *>(QLatin1String(name));
    if (!widget) {
        qFatal("no control %s", name);
    }
    return widget;
}

QLineEdit *nameBox(QWidget &dialog)
{
    return control<QLineEdit>(dialog, "NewName");
}

} // namespace

class TestAddDisk final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_floppy;
    std::unique_ptr<StandIns> m_standIns;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<QWidget> m_main;

    void sound(const char *event, const char *file)
    {
        PrivateProfile::write(m_session->settingsPath(), QStringLiteral("Sounds"), QLatin1String(event),
                              QLatin1String(file));
    }

    // Runs the add command; act works on the dialog while it is shown modally. A dialog act leaves
    // open is then cancelled, so the command always returns.
    void add(const std::function<void(AddDisk &)> &act)
    {
        QVERIFY(whileModal<AddDisk>([this] { AddNewDisk(*m_session, m_main.get()); }, act));
    }
    AddDisk *hiddenDialog() const { return m_main->findChild<AddDisk *>(); }
    QStringList diskNames() const
    {
        QStringList names;
        for (const DiskRecord &disk : m_session->catalog()->disks(DiskOrder::DiskName)) {
            names.append(disk.DiskName);
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        const QString name = testCaseName();
        m_floppy = m_home.filePath(name + QStringLiteral("-floppy"));
        writeMediumFile(m_floppy + QStringLiteral("/README.TXT"), "readme");
        writeMediumFile(m_floppy + QStringLiteral("/GAMES/DOOM.ZIP"), craftZip({{"DOOM.EXE", "exe", 0}}));
        m_standIns = std::make_unique<StandIns>();
        m_standIns->drives.insert(1, m_floppy, 1213, 4);
        m_session = std::make_unique<Session>(m_home.filePath(name), m_standIns->services);
        QDir().mkpath(m_session->programFolder);
        PrivateProfile::write(m_session->settingsPath(), QStringLiteral("Sounds"), QStringLiteral("PlaySounds"),
                              QStringLiteral("1"));
        sound("AddDisk", "add.wav");
        sound("ReadingDisk", "reading.wav");
        sound("EndAdd", "end.wav");
        sound("NoDiskette", "none.wav");
        m_session->readSettings();
        m_session->openCatalog();
        m_session->openViews();
        m_main = std::make_unique<QWidget>();
    }

    void cleanup()
    {
        QVERIFY(m_standIns->messages.allAnswered());
        m_main.reset(); // the dialog, a child of the main window, goes before the session
        m_session.reset();
        m_standIns.reset();
    }

    void nameAndEnter_logTheDiskAndSelectIt()
    {
        m_session->catalog()->addDisk({0, QStringLiteral("zzz older disk"), {}, {}, 0, {}});
        m_session->DiskData.refresh();
        add([](AddDisk &dialog) {
            QVERIFY(!control<QPushButton>(dialog, "btnAccept")->isEnabled());
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Add New Disk"));
            QTest::keyClicks(nameBox(dialog), QStringLiteral("Games 1"));
            QVERIFY(control<QPushButton>(dialog, "btnAccept")->isEnabled());
            QTest::keyClick(nameBox(dialog), Qt::Key_Return);
        });
        QVERIFY(!hiddenDialog());

        const QList<DiskRecord> disks = m_session->catalog()->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 2);
        const DiskRecord &added = disks[0];
        QCOMPARE(added.DiskName, QStringLiteral("Games 1"));
        QCOMPARE(added.Format, QStringLiteral("3½"));
        QCOMPARE(added.Capacity, QStringLiteral("1.44 MB"));
        QCOMPARE(added.SpaceAvailable, 1213);
        QCOMPARE(added.Description, QString());

        QCOMPARE(m_session->DiskData.current().ID, added.ID);
        QCOMPARE(m_session->FileData.diskId(), added.ID);
        QCOMPARE(m_session->FileData.order(), FileOrder::Natural);
        QCOMPARE(m_session->FileData.rowCount(), 2);
        QCOMPARE(m_session->FileData.at(0).FilePath + m_session->FileData.at(0).FileName,
                 QStringLiteral("A:\\GAMES\\DOOM.ZIP"));
        QVERIFY(!m_session->FileData.at(0).ZipInfo); // the option was not ticked
        QCOMPARE(m_standIns->sound.played, QStringList({"add.wav", "reading.wav", "end.wav"}));
    }

    void tickedOption_logsArchivesAndSurvivesCancelOnly()
    {
        add([](AddDisk &dialog) {
            QTest::keyClicks(nameBox(dialog), QStringLiteral("first"));
            control<QCheckBox>(dialog, "GetZip")->setChecked(true);
            QTest::mouseClick(control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        QVERIFY(hiddenDialog());
        QVERIFY(m_session->addDisk.getZip); // the engine can still read it while the dialog is hidden
        QVERIFY(diskNames().isEmpty());

        add([](AddDisk &dialog) {
            QVERIFY(control<QCheckBox>(dialog, "GetZip")->isChecked());
            QCOMPARE(nameBox(dialog)->text(), QString());
            QTest::keyClicks(nameBox(dialog), QStringLiteral("with archives"));
            QTest::mouseClick(control<QPushButton>(dialog, "btnAccept"), Qt::LeftButton);
        });
        QCOMPARE(diskNames(), QStringList{"with archives"});
        const FileRecord archive = m_session->FileData.at(0);
        QVERIFY(archive.ZipInfo);
        QCOMPARE(ZipEntryRows(*m_session->catalog()).ofArchive(archive.FileID).size(), 1);
        QVERIFY(!m_session->addDisk.getZip);

        add([](AddDisk &dialog) { QVERIFY(!control<QCheckBox>(dialog, "GetZip")->isChecked()); });
        QCOMPARE(m_standIns->sound.played.count(QStringLiteral("add.wav")), 3);
    }

    void acceptAfterCancel_asksForAName()
    {
        add([](AddDisk &dialog) {
            QTest::keyClicks(nameBox(dialog), QStringLiteral("typed"));
            dialog.reject();
        });
        m_standIns->messages.expect(MessageBox::Ok);
        add([this](AddDisk &dialog) {
            QCOMPARE(nameBox(dialog)->text(), QString());
            QPushButton *accept = control<QPushButton>(dialog, "btnAccept");
            QVERIFY(accept->isEnabled());
            QTest::mouseClick(accept, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(m_standIns->messages.shown(),
                     (QList<ScriptedMessageBox::Shown>{{QStringLiteral("Please give the disk a name!"),
                                                        int(MessageBox::Exclamation), QStringLiteral("Error!")}}));
        });
        QVERIFY(diskNames().isEmpty());
    }

    void nameBox_rules()
    {
        add([](AddDisk &dialog) {
            QLineEdit *name = nameBox(dialog);
            // Enter in the empty box does nothing: no message (an unexpected one fails the test).
            QTest::keyClick(name, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QTest::keyClicks(name, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
            QCOMPARE(name->text(), QStringLiteral("abcdefghijklmnopqrstuvwxy"));
            // 25 characters as the user sees them: an emoji counts once.
            name->clear();
            const QString withEmoji = QStringLiteral("abcdefghijklmnopqrstuvwx\U0001F600");
            name->insert(withEmoji + QStringLiteral("z"));
            QCOMPARE(name->text(), withEmoji);
            // Emptied again by the user: Accept is disabled again.
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QVERIFY(!control<QPushButton>(dialog, "btnAccept")->isEnabled());
            QTest::keyClicks(name, QStringLiteral("   "));
            QTest::keyClick(name, Qt::Key_Enter);
        });
        QCOMPARE(diskNames(), QStringList{"   "});
    }

    void stopsBeforeWriting_keepTheDialogOpen_data()
    {
        QTest::addColumn<int>("freeStatus");
        QTest::addColumn<int>("typeStatus");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("medium"); // the drive holds a medium to walk
        QTest::newRow("no diskette") << -1 << 0 << "No diskette in drives!"
                                     << "none.wav" << true;
        QTest::newRow("invalid type parameter") << 0 << -3 << "Invalid Parameter"
                                                << "" << true;
        // The probe finds the diskette, the walk then finds its root unreadable.
        QTest::newRow("root unreadable") << 0 << 4
                                         << "No diskette in drives!\n\nA:\\ could not be read: Drive not ready"
                                         << "none.wav" << false;
    }

    void stopsBeforeWriting_keepTheDialogOpen()
    {
        QFETCH(int, freeStatus);
        QFETCH(int, typeStatus);
        QFETCH(QString, message);
        QFETCH(QString, sound);
        QFETCH(bool, medium);
        m_standIns->drives.drive(1).freeStatus = freeStatus;
        m_standIns->drives.drive(1).typeStatus = typeStatus;
        if (!medium) {
            m_standIns->drives.drive(1).openMedium = nullptr;
        }
        m_standIns->messages.expect(MessageBox::Ok);
        add([](AddDisk &dialog) {
            QTest::keyClicks(nameBox(dialog), QStringLiteral("kept"));
            QTest::keyClick(nameBox(dialog), Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QCOMPARE(nameBox(dialog)->text(), QStringLiteral("kept"));
        });
        QCOMPARE(m_standIns->messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{{message, MessageBox::Exclamation, QStringLiteral("Error!")}}));
        QVERIFY(diskNames().isEmpty());
        QCOMPARE(m_standIns->sound.played.contains(sound), !sound.isEmpty());
        QVERIFY(!m_standIns->sound.played.contains(QStringLiteral("end.wav")));
    }
};

QTEST_MAIN(TestAddDisk)
#include "tst_adddisk.moc"
