#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "logging/windows/adddisk.h"
#include "platform/privateprofile.h"
#include "shell/session.h"
#include "support/diskimages.h"
#include "support/modalscript.h"
#include "support/sessionfixture.h"
#include "support/zipfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Finds a control by object name and widget type at any depth below the dialog. A miss ends the
// whole run through qFatal, so callers can use the result without a null check.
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
    // The folder that plays the medium in drive 1. It is read when an add runs, so a test may
    // still write files into it after init().
    QString m_floppy;
    // Declared before m_main, so that implicit destruction also takes the main window and its
    // dialog before the session.
    std::unique_ptr<SessionFixture> m_fixture;
    std::unique_ptr<QWidget> m_main;

    // Runs the add command; act works on the dialog while it is shown modally. A dialog act leaves
    // open is then cancelled, so the command always returns.
    void add(const std::function<void(AddDisk &)> &act)
    {
        // A failed QVERIFY or QCOMPARE by default only returns from the function it stands in.
        // After a failure in here or in act the test is marked failed, but its remaining lines
        // still run.
        QVERIFY(whileModal<AddDisk>([this] { AddNewDisk(m_fixture->session, m_main.get()); }, act));
    }
    // Null once an add has succeeded; after a cancel it is the dialog kept for the next run.
    AddDisk *hiddenDialog() const { return m_main->findChild<AddDisk *>(); }
    // Asks the catalog itself, sorted by name, and not the session's disk list, so it shows what
    // was really stored.
    QStringList diskNames() const
    {
        QStringList names;
        for (const DiskRecord &disk : m_fixture->session.catalog()->disks(DiskOrder::DiskName)) {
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
        m_fixture = std::make_unique<SessionFixture>([this](SessionFixture &fixture) {
            // 1213 is the free space the drive reports, and it turns up again as SpaceAvailable of
            // the disk added.
            fixture.standIns.drives.insert(1, m_floppy, 1213, 4);
            fixture.writeSetting(QStringLiteral("Sounds"), QStringLiteral("PlaySounds"), QStringLiteral("1"));
            // Each event has a file of its own, so the list of sounds played tells which events
            // occurred and in what order.
            for (const auto &[event, file] : {std::pair{"AddDisk", "add.wav"}, std::pair{"ReadingDisk", "reading.wav"},
                                              std::pair{"EndAdd", "end.wav"}, std::pair{"NoDiskette", "none.wav"}}) {
                fixture.writeSetting(QStringLiteral("Sounds"), QLatin1String(event), QLatin1String(file));
            }
        });
        m_fixture->session.openViews();
        m_main = std::make_unique<QWidget>();
    }

    void cleanup()
    {
        // Fails a test whose expected message never came up.
        QVERIFY(m_fixture->standIns.messages.allAnswered());
        m_main.reset(); // the dialog, a child of the main window, goes before the session
        m_fixture.reset();
    }

    // "From:" reads a folder or an image in place of the drives, for that add alone: voldex.ini's
    // drives stay as they were. A chooser cancelled leaves the drives chosen.
    void fromAFolderOrAnImage_readsItInPlaceOfTheDrives_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("folder") << false;
        QTest::newRow("image") << true;
    }

    void fromAFolderOrAnImage_readsItInPlaceOfTheDrives()
    {
        QFETCH(bool, image);
        const QString folder = m_home.filePath(testCaseName() + QLatin1String(QTest::currentDataTag()));
        writeMediumFile(folder + QStringLiteral("/POINTED.TXT"), "pointed");
        QString source = folder;
        if (image) {
            // The image lies beside the folder, not in it, and holds the same single file, so both
            // rows can share the checks at the end.
            source = folder + QStringLiteral(".img");
            QVERIFY(DiskImages::buildImage(source, {{"mformat", "-C", "-f", "1440", "::"},
                                                    {"mcopy", "-m", folder + QStringLiteral("/POINTED.TXT"), "::"}}));
        }
        // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by
        // the user, so the signal is sent by hand.
        const auto pick = [](QWidget &dialog, int index) {
            auto *from = control<QComboBox>(dialog, "cboFrom");
            from->setCurrentIndex(index);
            Q_EMIT from->activated(index);
        };
        // Positions in the "From:" list: 3 opens the folder chooser and 4 the image chooser, while
        // 0 stands for the drives.
        const int chooser = image ? 4 : 3;
        // The steps run in the order the windows appear: the chooser is opened and dismissed, the
        // dialog must then be back on the drives with no source shown, the chooser is opened again
        // and given the source, and the last step names the disk and accepts. add() handles one
        // dialog only, so the command is called directly below.
        ModalScript script;
        script.then("AddDisk", [&](QWidget &dialog) { pick(dialog, chooser); })
            .then("AddFrom", [](QWidget &window) { ModalScript::dismiss(window); })
            .then("AddDisk",
                  [&](QWidget &dialog) {
                      QCOMPARE(control<QComboBox>(dialog, "cboFrom")->currentIndex(), 0);
                      QVERIFY(control<QLabel>(dialog, "lblSource")->isHidden());
                      pick(dialog, chooser);
                  })
            .then("AddFrom",
                  [&source](QWidget &window) {
                      // The line edit is looked up by the name it has in Qt's own file dialog, so
                      // this step needs that dialog and not the platform's native one.
                      auto &files = static_cast<QFileDialog &>(window);
                      files.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(source);
                      // accept() is protected in QFileDialog but public in QDialog. The cast gets
                      // past the access check, and the virtual call still runs the file dialog's
                      // version.
                      static_cast<QDialog &>(files).accept();
                  })
            .then("AddDisk", [&source](QWidget &dialog) {
                QCOMPARE(control<QLabel>(dialog, "lblSource")->text(), source);
                QTest::keyClicks(nameBox(dialog), QStringLiteral("Pointed"));
                QTest::keyClick(nameBox(dialog), Qt::Key_Return);
            });
        AddNewDisk(m_fixture->session, m_main.get());
        QVERIFY(script.done());
        QCOMPARE(diskNames(), QStringList{QStringLiteral("Pointed")});
        // One row proves that the source was read instead of drive 1, whose floppy holds two
        // files.
        QCOMPARE(m_fixture->session.FileData.rowCount(), 1);
        QCOMPARE(m_fixture->session.FileData.at(0).FileName, QStringLiteral("POINTED.TXT"));
        QCOMPARE(PrivateProfile::read(m_fixture->session.settingsPath(), QStringLiteral("Drives"), QStringLiteral("A")),
                 QString());
    }

    void nameAndEnter_logTheDiskAndSelectIt()
    {
        // The name sorts after "Games 1", so the new disk is disks[0] below. With another disk
        // already there, the check on the current row shows that the add moves the selection.
        m_fixture->session.catalog()->addDisk({0, QStringLiteral("zzz older disk"), {}, {}, 0, {}});
        // The record went straight into the catalog, so the session's list has to be read again to
        // include it.
        m_fixture->session.DiskData.refresh();
        add([](AddDisk &dialog) {
            QVERIFY(!control<QPushButton>(dialog, "btnAccept")->isEnabled());
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Add New Disk"));
            QTest::keyClicks(nameBox(dialog), QStringLiteral("Games 1"));
            QVERIFY(control<QPushButton>(dialog, "btnAccept")->isEnabled());
            QTest::keyClick(nameBox(dialog), Qt::Key_Return);
        });
        QVERIFY(!hiddenDialog());

        const QList<DiskRecord> disks = m_fixture->session.catalog()->disks(DiskOrder::DiskName);
        QCOMPARE(disks.size(), 2);
        const DiskRecord &added = disks[0];
        QCOMPARE(added.DiskName, QStringLiteral("Games 1"));
        QCOMPARE(added.Format, QStringLiteral("3½"));
        QCOMPARE(added.Capacity, QStringLiteral("1.44 MB"));
        QCOMPARE(added.SpaceAvailable, 1213);
        QCOMPARE(added.Description, QString());

        QCOMPARE(m_fixture->session.DiskData.current().ID, added.ID);
        QCOMPARE(m_fixture->session.FileData.diskId(), added.ID);
        QCOMPARE(m_fixture->session.FileData.order(), FileOrder::Natural);
        QCOMPARE(m_fixture->session.FileData.rowCount(), 2);
        // Natural order puts the files of a subfolder before those of the folder above it, so
        // GAMES\DOOM.ZIP precedes README.TXT.
        QCOMPARE(m_fixture->session.FileData.at(0).FilePath + m_fixture->session.FileData.at(0).FileName,
                 QStringLiteral("A:\\GAMES\\DOOM.ZIP"));
        QVERIFY(!m_fixture->session.FileData.at(0).ZipInfo); // the option was not ticked
        QCOMPARE(m_fixture->standIns.sound.played, QStringList({"add.wav", "reading.wav", "end.wav"}));
    }

    void tickedOption_logsArchivesAndSurvivesCancelOnly()
    {
        add([](AddDisk &dialog) {
            QTest::keyClicks(nameBox(dialog), QStringLiteral("first"));
            control<QCheckBox>(dialog, "GetZip")->setChecked(true);
            QTest::mouseClick(control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        // The cancelled dialog is hidden, not deleted, and with it the tick stays; the name is
        // emptied, as the second run shows.
        QVERIFY(hiddenDialog());
        QVERIFY(m_fixture->session.addDisk.getZip); // the engine can still read it while the dialog is hidden
        QVERIFY(diskNames().isEmpty());

        add([](AddDisk &dialog) {
            QVERIFY(control<QCheckBox>(dialog, "GetZip")->isChecked());
            QCOMPARE(nameBox(dialog)->text(), QString());
            QTest::keyClicks(nameBox(dialog), QStringLiteral("with archives"));
            QTest::mouseClick(control<QPushButton>(dialog, "btnAccept"), Qt::LeftButton);
        });
        QCOMPARE(diskNames(), QStringList{"with archives"});
        const FileRecord archive = m_fixture->session.FileData.at(0);
        QVERIFY(archive.ZipInfo);
        // The crafted archive holds DOOM.EXE alone, hence one entry.
        QCOMPARE(ZipEntryRows(*m_fixture->session.catalog()).ofArchive(archive.FileID).size(), 1);
        // A successful add drops the tick, so the third run starts with the box clear. This option
        // is not remembered, unlike the one for descriptions.
        QVERIFY(!m_fixture->session.addDisk.getZip);

        add([](AddDisk &dialog) { QVERIFY(!control<QCheckBox>(dialog, "GetZip")->isChecked()); });
        // The sound is played at each opening, also when the hidden dialog is shown again: three
        // runs give three.
        QCOMPARE(m_fixture->standIns.sound.played.count(QStringLiteral("add.wav")), 3);
    }

    // "Use descriptions from the disk" starts ticked, and voldex.ini keeps the user's choice for the
    // next run; the add takes the notes of DESCRIPT.ION only when it is ticked.
    void descriptionsOption_isRememberedAndDecidesTheNotes()
    {
        writeMediumFile(m_floppy + QStringLiteral("/DESCRIPT.ION"), "README.TXT Read me first\r\n");
        // Looks in the disk the session shows, which after an add is the new one. The text
        // returned when README.TXT is missing keeps an absent file from passing as one with an
        // empty note.
        const auto readmeNote = [this] {
            for (int row = 0; row < m_fixture->session.FileData.rowCount(); ++row) {
                if (m_fixture->session.FileData.at(row).FileName == QLatin1String("README.TXT")) {
                    return m_fixture->session.FileData.at(row).FileDesc;
                }
            }
            return QStringLiteral("no README.TXT");
        };
        add([](AddDisk &dialog) {
            auto *option = control<QCheckBox>(dialog, "Descriptions");
            QVERIFY(option->isChecked());
            option->setChecked(false);
            QTest::keyClicks(nameBox(dialog), QStringLiteral("plain"));
            QTest::mouseClick(control<QPushButton>(dialog, "btnAccept"), Qt::LeftButton);
        });
        // DESCRIPT.ION was on the floppy, so the empty note is due to the cleared box.
        QCOMPARE(readmeNote(), QString());
        QCOMPARE(m_fixture->session.option(QStringLiteral("Descriptions")).value(), QStringLiteral("0"));

        m_fixture->session.readSettings(); // as the next run starts
        QVERIFY(!m_fixture->session.addDisk.descriptions);
        add([](AddDisk &dialog) {
            auto *option = control<QCheckBox>(dialog, "Descriptions");
            QVERIFY(!option->isChecked());
            option->setChecked(true);
            QTest::keyClicks(nameBox(dialog), QStringLiteral("described"));
            QTest::mouseClick(control<QPushButton>(dialog, "btnAccept"), Qt::LeftButton);
        });
        QCOMPARE(readmeNote(), QStringLiteral("Read me first"));
        QCOMPARE(m_fixture->session.option(QStringLiteral("Descriptions")).value(), QStringLiteral("1"));
        QVERIFY(m_fixture->session.addDisk.descriptions);
    }

    // "All folder levels", reached with Alt+F, starts as [Options] AllLevels says and is written
    // back only when an add is accepted; the disk added records the depth it was walked to.
    void allLevels_startsFromTheSettingAndIsWrittenBackOnAccept()
    {
        // This file lies three folders down, deep enough to tell the two depths apart.
        writeMediumFile(m_floppy + QStringLiteral("/GAMES/DOOM/WADS/DOOM1.WAD"), "wad");
        QVERIFY(m_fixture->writeSetting(QStringLiteral("Options"), QStringLiteral("AllLevels"), QStringLiteral("1")));
        m_fixture->session.readSettings();
        // Reads the settings file afresh each time, so it sees what was written and not what the
        // session holds in memory.
        const auto setting = [this] {
            return PrivateProfile::read(m_fixture->session.settingsPath(), QStringLiteral("Options"),
                                        QStringLiteral("AllLevels"));
        };
        const auto toggle = [](AddDisk &dialog) {
            auto *box = control<QCheckBox>(dialog, "AllLevels");
            const bool before = box->isChecked();
            // Qt delivers shortcuts only to the active window, so Alt+F sent before activation
            // would be lost.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
            QTRY_COMPARE(box->isChecked(), !before); // a mnemonic clicks with a delay
        };
        add([&toggle](AddDisk &dialog) {
            QVERIFY(control<QCheckBox>(dialog, "AllLevels")->isChecked());
            toggle(dialog);
            dialog.reject();
        });
        // The box was cleared and the dialog then cancelled, so the file still has the old value.
        QCOMPARE(setting(), QStringLiteral("1"));

        add([](AddDisk &dialog) {
            QVERIFY(!control<QCheckBox>(dialog, "AllLevels")->isChecked()); // as the user left it
            QTest::keyClicks(nameBox(dialog), QStringLiteral("first level"));
            QTest::keyClick(nameBox(dialog), Qt::Key_Return);
        });
        QCOMPARE(setting(), QStringLiteral("0"));
        QVERIFY(!m_fixture->session.settings.AllLevels);

        add([&toggle](AddDisk &dialog) {
            // The accepted add disposed of the dialog, so this is a new one, which starts from the
            // 0 just written.
            QVERIFY(!control<QCheckBox>(dialog, "AllLevels")->isChecked());
            toggle(dialog);
            QTest::keyClicks(nameBox(dialog), QStringLiteral("every level"));
            QTest::keyClick(nameBox(dialog), Qt::Key_Return);
        });
        QCOMPARE(setting(), QStringLiteral("1"));
        QVERIFY(m_fixture->session.settings.AllLevels);

        // Each disk becomes one line of its name, its recorded depth as 1 or 0, and its files. The
        // lines come in name order, so "every level" is first although it was added second. With
        // the box clear the walk still enters GAMES, one folder below the root, but not
        // GAMES\DOOM\WADS.
        QStringList depths;
        for (const DiskRecord &disk : m_fixture->session.catalog()->disks(DiskOrder::DiskName)) {
            QStringList paths;
            for (const FileRecord &file : m_fixture->session.catalog()->files(disk.ID, FileOrder::Natural)) {
                paths.append(file.FilePath + file.FileName);
            }
            depths.append(QStringLiteral("%1 %2: %3").arg(disk.DiskName).arg(disk.AllLevels).arg(paths.join(u' ')));
        }
        QCOMPARE(depths,
                 QStringList({"every level 1: A:\\GAMES\\DOOM\\WADS\\DOOM1.WAD A:\\GAMES\\DOOM.ZIP A:\\README.TXT",
                              "first level 0: A:\\GAMES\\DOOM.ZIP A:\\README.TXT"}));
    }

    void acceptAfterCancel_asksForAName()
    {
        add([](AddDisk &dialog) {
            QTest::keyClicks(nameBox(dialog), QStringLiteral("typed"));
            dialog.reject();
        });
        // The answer has to be set up before the click, because the message appears while the
        // click is being handled.
        m_fixture->standIns.messages.expect(MessageBox::Ok);
        add([this](AddDisk &dialog) {
            QCOMPARE(nameBox(dialog)->text(), QString());
            QPushButton *accept = control<QPushButton>(dialog, "btnAccept");
            // Reopening empties the name but leaves Accept enabled from the earlier typing. That
            // is how a click can reach the check for a missing name, which a new dialog with its
            // disabled button would prevent.
            QVERIFY(accept->isEnabled());
            QTest::mouseClick(accept, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(m_fixture->standIns.messages.shown(),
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
            // 26 letters were typed and the limit is 25, so the z is dropped.
            QCOMPARE(name->text(), QStringLiteral("abcdefghijklmnopqrstuvwxy"));
            // 25 characters as the user sees them: an emoji counts once.
            name->clear();
            // 24 letters and the emoji make 25 characters but 26 UTF-16 units, as the emoji takes
            // two. A limit counted in units would cut into the emoji; here only the z is dropped.
            const QString withEmoji = QStringLiteral("abcdefghijklmnopqrstuvwx\U0001F600");
            name->insert(withEmoji + QStringLiteral("z"));
            QCOMPARE(name->text(), withEmoji);
            // Emptied again by the user: Accept is disabled again.
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QVERIFY(!control<QPushButton>(dialog, "btnAccept")->isEnabled());
            // Blanks count as a name and are stored untrimmed. Key_Enter, the key of the number
            // pad, accepts just as Key_Return does.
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
        // A negative free status ends the add at the first probe; with 0, as in the next two rows,
        // it goes on to the disk type and then to the walk.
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
        m_fixture->standIns.drives.drive(1).freeStatus = freeStatus;
        m_fixture->standIns.drives.drive(1).typeStatus = typeStatus;
        if (!medium) {
            // Without an opener the drive still answers both probes, so the failure comes only
            // when the walk wants to read the root.
            m_fixture->standIns.drives.drive(1).openMedium = nullptr;
        }
        m_fixture->standIns.messages.expect(MessageBox::Ok);
        add([](AddDisk &dialog) {
            QTest::keyClicks(nameBox(dialog), QStringLiteral("kept"));
            QTest::keyClick(nameBox(dialog), Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            // The name stays in the box, so the user can put in a disk and accept again without
            // retyping it.
            QCOMPARE(nameBox(dialog)->text(), QStringLiteral("kept"));
        });
        QCOMPARE(m_fixture->standIns.messages.shown(),
                 (QList<ScriptedMessageBox::Shown>{{message, MessageBox::Exclamation, QStringLiteral("Error!")}}));
        QVERIFY(diskNames().isEmpty());
        QCOMPARE(m_fixture->standIns.sound.played.contains(sound), !sound.isEmpty());
        // The closing sound belongs to a completed add, so it must be missing after each of these
        // stops.
        QVERIFY(!m_fixture->standIns.sound.played.contains(QStringLiteral("end.wav")));
    }
};

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestAddDisk)
#include "tst_adddisk.moc"
