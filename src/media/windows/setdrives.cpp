/*
 * Builds the window that changes what the two drives read, one [Drives] entry at a time. It holds
 * no pending changes: the drive labels are filled by reading the settings file, and setEntry
 * writes to it directly. An option button sets m_drive through selectDrive, and later changes go
 * to that drive. Enter in the path box, the Set button, the folder button and a file chosen in the
 * lists all end in setEntry, which checks the path, writes it and shows the result.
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The smallest size of the window in twips, 1440 to the inch: at 96 dpi about 529 by 249 pixels.
constexpr int widthTwips = 7935;
constexpr int heightTwips = 3735;

// A line that shows a path or what it is; a long path is cut at the window's edge rather than
// widening the window.
QLabel *sunkenLabel(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = named(new QLabel(parent), name, caption);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    auto *drives = new QVBoxLayout;
    drives->setSpacing(m_twips(15));

    for (int drive = 1; drive <= 2; ++drive) {
        const QString letter = driveKey(drive);
        const QString caption = QStringLiteral("Drive &%1:").arg(letter);
        auto *option = named(new QRadioButton(caption, frame), QStringLiteral("optDrive") + letter, caption);
        // Drives count from 1 and the array from 0, so drive 2 (B) sits at index 1.
        m_drives[drive - 1] = {
            option,
            sunkenLabel(QStringLiteral("lblDrive") + letter, QStringLiteral("Drive %1 names").arg(letter), frame),
            sunkenLabel(QStringLiteral("lblState") + letter, QStringLiteral("Drive %1 reads").arg(letter), frame)};
        for (QWidget *part : {static_cast<QWidget *>(option), static_cast<QWidget *>(m_drives[drive - 1].entry),
                              static_cast<QWidget *>(m_drives[drive - 1].state)}) {
            part->setMinimumHeight(std::max(part->minimumSizeHint().height(), m_twips(285)));
            drives->addWidget(part);
        }
        drives->addSpacing(m_twips(120));
        // Changing the choice toggles two buttons, the one going off and the one going on; only
        // the latter may select its drive.
        connect(option, &QRadioButton::toggled, this, [this, drive](bool on) {
            if (on) {
                selectDrive(drive);
            }
        });
    }

    auto *pathLabel = new QLabel(QStringLiteral("&Path of the selected drive:"), frame);
    pathLabel->setObjectName(QStringLiteral("lblPath"));
    m_txtPath = named(new QLineEdit(frame), QStringLiteral("txtPath"), pathLabel->text());
    m_txtPath->setMinimumWidth(m_twips(3495));
    pathLabel->setBuddy(m_txtPath);
    QPushButton *cmdSet = commandButton(QStringLiteral("cmdSet"), QStringLiteral("&Set"), frame);
    QPushButton *btnDone = commandButton(QStringLiteral("btnDone"), QStringLiteral("&Done"), frame);
    drives->addStretch(1);
    drives->addWidget(pathLabel);
    drives->addWidget(m_txtPath);
    drives->addSpacing(m_twips(165));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSet);
    buttons->addStretch(1);
    buttons->addWidget(btnDone);
    drives->addLayout(buttons);

    m_chooser =
        new FolderChooser(std::move(browser), session.services.messages,
                          {QStringLiteral("DrvDrive"), QStringLiteral("DrvDir"), QStringLiteral("DrvFiles")}, frame);
    m_chooser->folderList()->setMinimumSize(m_twips(1815), m_twips(2295));
    m_chooser->fileList()->setMinimumSize(m_twips(1815), m_twips(2295));
    m_chooser->driveList()->setAccessibleName(QStringLiteral("Drives to choose from"));
    m_chooser->folderList()->setAccessibleName(QStringLiteral("Folders"));
    m_chooser->fileList()->setAccessibleName(QStringLiteral("Image files"));
    QPushButton *cmdFolder = commandButton(QStringLiteral("cmdFolder"), QStringLiteral("Use &folder"), frame);
    for (QPushButton *push : {cmdSet, btnDone, cmdFolder}) {
        push->setMinimumSize(QSize(m_twips(1095), m_twips(375)).expandedTo(push->sizeHint()));
    }
    auto *chooser = new QGridLayout;
    chooser->setSpacing(m_twips(105));
    chooser->addWidget(m_chooser->driveList(), 0, 0, 1, 2);
    chooser->addWidget(m_chooser->folderList(), 1, 0);
    chooser->addWidget(m_chooser->fileList(), 1, 1);
    chooser->addWidget(cmdFolder, 2, 0, Qt::AlignLeft);
    chooser->setRowStretch(1, 1);

    auto *parts = new QHBoxLayout(frame);
    parts->setContentsMargins(m_twips(240), m_twips(240), m_twips(240), m_twips(240));
    parts->setSpacing(m_twips(225));
    parts->addLayout(drives);
    parts->addLayout(chooser, 1);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(frame);
    whole->activate();
    // The size is fixed, so it must already hold the whole layout: where fonts need more room than
    // the twips give, the layout's minimum wins in that direction.
    setFixedSize(m_twips(0, 0, widthTwips, heightTwips).size().expandedTo(whole->totalMinimumSize()));

    // The chain follows the work from choosing a drive to setting its path, then through the
    // lists; Done comes last although it stands beside Set.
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
    connect(cmdFolder, &QPushButton::clicked, this, [this] { setEntry(m_chooser->browser().folder()); });
    connect(m_chooser, &FolderChooser::fileChosen, this, &SetDrives::setEntry);
    // Closing saves nothing, since each accepted path was written when it was set.
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);

    showEntry(1);
    showEntry(2);
    // Checking the button fires toggled, which runs selectDrive(1) and fills the path box and the
    // chooser. It must therefore come after both are created and after the connections in the loop
    // above.
    m_drives[0].option->setChecked(true);
    m_txtPath->setFocus();
}

SetDrives::~SetDrives() = default;

// Built anew for each read or write from the session's settings path and the drive's key, so
// reading and writing an entry address the same place.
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
    // An empty value counts as no entry: with B empty, drive 2 shows /dev/fd1.
    return value.isEmpty() ? defaultDriveEntry(drive) : value;
}

// Reads the entry from the settings file and checks it again, so the state label tells what the
// path is at this moment, or why no drive can read it.
void SetDrives::showEntry(int drive)
{
    const QString named = entry(drive);
    const DriveEntryCheck check = checkDriveEntry(named, m_openFile);
    const DriveControls &controls = m_drives[drive - 1];
    controls.entry->setText(named);
    controls.entry->setToolTip(named); // a long path does not fit the box
    controls.state->setText(check.text);
    controls.state->setToolTip(check.text);
}

void SetDrives::selectDrive(int drive)
{
    // Set before anything else because setEntry writes to whichever drive this names.
    m_drive = drive;
    const QString named = entry(drive);
    m_txtPath->setText(named);
    // The chooser starts where the drive's folder or image lies.
    const QFileInfo info(named);
    // A device such as /dev/fd0 is neither a folder nor a regular file, and a path may no longer
    // exist; the chooser then stays where it was. For an image /x/a.img it opens /x.
    if (info.isDir() || info.isFile()) {
        m_chooser->openFolder(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    }
}

void SetDrives::setEntry(const QString &path)
{
    const DriveEntryCheck check = checkDriveEntry(path, m_openFile);
    if (!check.usable) {
        m_session.services.messages.show(check.text, MessageBox::Exclamation, QStringLiteral("Error!"));
        // The path box is changed only on success, so after a refused choice from the lists it
        // still holds its earlier text, selected here for typing over.
        m_txtPath->setFocus();
        m_txtPath->selectAll();
        return;
    }
    // When the setting is not written, the box and the labels keep what they showed.
    if (!m_session.writeSetting(accessor(m_drive), check.entry)) {
        return;
    }
    // The box takes the entry as written, so a path typed with "~/" now appears in its absolute
    // form.
    m_txtPath->setText(check.entry);
    showEntry(m_drive);
}

void ChooseDrives(Session &session, QWidget *parent)
{
    // Uses the same opener as drivesFor, so an image file accepted here is judged by the reader
    // that an add from a pointed path uses. The window can live on the stack because exec()
    // returns only once it is closed.
    SetDrives window(session, openDiskImage, FolderBrowser(mountedVolumes(), QDir::homePath()), parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
