/*
 * Builds the drives window and applies each change as it is made. Picking an option button runs
 * selectDrive, which loads that drive's entry into the path box and moves the chooser; Set, Enter
 * in the path box, "Use folder" and a chosen file all lead to setEntry, which checks the path,
 * writes it and refreshes the drive's labels. m_drive joins the two halves, as it decides which
 * key setEntry writes. The window keeps no list of entries: the labels are filled by reading the
 * settings again.
 */
#include "media/windows/setdrives.h"

#include "media/images/diskimage.h"
#include "platform/iniaccessor.h"
#include "platform/messagebox.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/qt/folderchooser.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "shell/session.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int widthTwips = 7935;
constexpr int heightTwips = 3735;
constexpr int driveRowTwips = 1020; // from drive A:'s controls to drive B:'s

QLabel *sunkenLabel(const QString &name, const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *label = named(new QLabel(parent), name, caption);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setGeometry(geometry);
    return label;
}

} // namespace

SetDrives::SetDrives(Session &session, MediumOpener openFile, FolderBrowser browser, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_twips(session.services.screen.logicalDpi())
    , m_openFile(std::move(openFile))
{
    setObjectName(QStringLiteral("SetDrives"));
    setWindowTitle(QStringLiteral("Drives"));
    QFrame *frame = panel(QStringLiteral("DrvFrm"), this);
    frame->setGeometry(m_twips(0, 0, widthTwips, heightTwips));
    setFixedSize(frame->size());

    for (int drive = 1; drive <= 2; ++drive) {
        const QString letter = driveKey(drive);
        // Drive A's controls start at 240 twips and drive B's at 1260. B's last label then ends at
        // 1260 + 630 + 315 = 2205, above the path label at 2340, so a taller row needs the lower
        // controls moved too.
        const int top = 240 + (drive - 1) * driveRowTwips;
        const QString caption = QStringLiteral("Drive &%1:").arg(letter);
        auto *option = named(new QRadioButton(caption, frame), QStringLiteral("optDrive") + letter, caption);
        option->setGeometry(m_twips(240, top, 3495, 285));
        m_drives[drive - 1] = {
            option,
            sunkenLabel(QStringLiteral("lblDrive") + letter, QStringLiteral("Drive %1 names").arg(letter),
                        m_twips(240, top + 300, 3495, 315), frame),
            sunkenLabel(QStringLiteral("lblState") + letter, QStringLiteral("Drive %1 reads").arg(letter),
                        m_twips(240, top + 630, 3495, 315), frame)};
        // toggled fires for the button going off as well as the one going on; without the test the
        // drive being left would be selected too. The slot uses m_txtPath and m_chooser, which do
        // not exist yet at this point, so no button may be checked before they are made.
        connect(option, &QRadioButton::toggled, this, [this, drive](bool on) {
            if (on) {
                selectDrive(drive);
            }
        });
    }

    auto *pathLabel = new QLabel(QStringLiteral("&Path of the selected drive:"), frame);
    pathLabel->setObjectName(QStringLiteral("lblPath"));
    pathLabel->setGeometry(m_twips(240, 2340, 3495, 255));
    m_txtPath = named(new QLineEdit(frame), QStringLiteral("txtPath"), pathLabel->text());
    m_txtPath->setGeometry(m_twips(240, 2640, 3495, 315));
    pathLabel->setBuddy(m_txtPath);
    QPushButton *cmdSet =
        commandButton(QStringLiteral("cmdSet"), QStringLiteral("&Set"), m_twips(240, 3120, 1095, 375), frame);
    QPushButton *btnDone =
        commandButton(QStringLiteral("btnDone"), QStringLiteral("&Done"), m_twips(2640, 3120, 1095, 375), frame);

    m_chooser =
        new FolderChooser(std::move(browser), session.services.messages,
                          {QStringLiteral("DrvDrive"), QStringLiteral("DrvDir"), QStringLiteral("DrvFiles")}, frame);
    m_chooser->driveList()->setGeometry(m_twips(3960, 240, 3735, 315));
    m_chooser->folderList()->setGeometry(m_twips(3960, 660, 1815, 2295));
    m_chooser->fileList()->setGeometry(m_twips(5880, 660, 1815, 2295));
    m_chooser->driveList()->setAccessibleName(QStringLiteral("Drives to choose from"));
    m_chooser->folderList()->setAccessibleName(QStringLiteral("Folders"));
    m_chooser->fileList()->setAccessibleName(QStringLiteral("Image files"));
    QPushButton *cmdFolder = commandButton(QStringLiteral("cmdFolder"), QStringLiteral("Use &folder"),
                                           m_twips(3960, 3120, 1815, 375), frame);

    // Qt's default order is the order of creation, which would put Done ahead of the chooser. Each
    // call places its second widget right after its first, so the chain has to be built from front
    // to back.
    setTabOrder(m_drives[0].option, m_drives[1].option);
    setTabOrder(m_drives[1].option, m_txtPath);
    setTabOrder(m_txtPath, cmdSet);
    setTabOrder(cmdSet, m_chooser->driveList());
    setTabOrder(m_chooser->driveList(), m_chooser->folderList());
    setTabOrder(m_chooser->folderList(), m_chooser->fileList());
    setTabOrder(m_chooser->fileList(), cmdFolder);
    setTabOrder(cmdFolder, btnDone);

    connect(m_txtPath, &QLineEdit::returnPressed, this, [this] { setEntry(m_txtPath->text()); });
    connect(cmdSet, &QPushButton::clicked, this, [this] { setEntry(m_txtPath->text()); });
    // The folder is read at the click, so the one shown at that moment is used.
    connect(cmdFolder, &QPushButton::clicked, this, [this] { setEntry(m_chooser->browser().folder()); });
    connect(m_chooser, &FolderChooser::fileChosen, this, &SetDrives::setEntry);
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);

    showEntry(1);
    showEntry(2);
    // Fires toggled, and with it selectDrive(1), which fills the path box and the chooser. It has
    // to come after both are created and connected.
    m_drives[0].option->setChecked(true);
    m_txtPath->setFocus();
}

SetDrives::~SetDrives() = default;

// Names the key that SystemDrives reads for the same drive, since both take it from driveKey;
// reading and writing go through this one description.
IniAccessor SetDrives::accessor(int drive) const
{
    IniAccessor drives(QStringLiteral("Drives"));
    drives.setFileName(m_session.settingsPath());
    drives.setKey(driveKey(drive));
    drives.setHoldsPath(true);
    return drives;
}

QString SetDrives::entry(int drive) const
{
    const QString value = accessor(drive).value();
    return value.isEmpty() ? defaultDriveEntry(drive) : value;
}

void SetDrives::showEntry(int drive)
{
    const QString named = entry(drive);
    // The entry is looked at anew, so the state label can give a reason, such as a path that does
    // not exist, for an entry that was usable when written.
    const DriveEntryCheck check = checkDriveEntry(named, m_openFile);
    const DriveControls &controls = m_drives[drive - 1];
    controls.entry->setText(named);
    controls.entry->setToolTip(named); // a long path does not fit the box
    controls.state->setText(check.text);
    controls.state->setToolTip(check.text);
}

void SetDrives::selectDrive(int drive)
{
    m_drive = drive;
    const QString named = entry(drive);
    m_txtPath->setText(named);
    // The chooser starts where the drive's folder or image lies.
    const QFileInfo info(named);
    // A folder opens itself and an image the folder around it: /home/u/a.img opens /home/u. A
    // device or a missing path is neither, and the chooser stays where it was.
    if (info.isDir() || info.isFile()) {
        m_chooser->openFolder(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    }
}

void SetDrives::setEntry(const QString &path)
{
    const DriveEntryCheck check = checkDriveEntry(path, m_openFile);
    if (!check.usable) {
        m_session.services.messages.show(check.text, MessageBox::Exclamation, QStringLiteral("Error!"));
        // The rejected text stays in the path box, selected, so it can be corrected or typed over.
        // After a refusal from the chooser the box still holds its earlier text.
        m_txtPath->setFocus();
        m_txtPath->selectAll();
        return;
    }
    // When the write does not succeed, the path box and labels are left alone and go on showing
    // the earlier state.
    if (!m_session.writeSetting(accessor(m_drive), check.entry)) {
        return;
    }
    // Shows the entry as written, which may differ from what was typed: trimmed, absolute and with
    // "~" expanded.
    m_txtPath->setText(check.entry);
    showEntry(m_drive);
}

void ChooseDrives(Session &session, QWidget *parent)
{
    // The window lives on the stack and exec() returns only once it is closed, so the session it
    // refers to outlasts it. Changes are already written by then, which is why the result of
    // exec() is not needed.
    SetDrives window(session, openDiskImage, FolderBrowser(mountedVolumes(), QDir::homePath()), parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
