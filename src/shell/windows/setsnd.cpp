/*
 * Lets the user give each sound event a WAV file and switch event sounds on or off. Selecting a
 * line makes its event the current one, and Assign widens the dialog to show the file chooser,
 * whose chosen file goes to assign; Clear takes the same path with an empty name. Entries are read
 * and written through one shared accessor, the session's SndIni, which must be pointed at the
 * right key before each use. Changes are written as they are made, so Done only closes the dialog.
 */
#include "shell/windows/setsnd.h"

#include "platform/eventsounds.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/qt/folderchooser.h"
#include "platform/screeninfo.h"
#include "platform/soundplayer.h"
#include "platform/twips.h"
#include "shell/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Widths without and with the chooser, at one common height. At 96 dpi, 15 twips make a pixel, so
// the dialog is 261 or 529 pixels wide and 289 high, unless its layout needs more.
constexpr int narrowTwips = 3915;
constexpr int wideTwips = 7935;
constexpr int heightTwips = 4335;
constexpr int codeRole = Qt::UserRole;
const QString playSoundsKey = QStringLiteral("PlaySounds");

} // namespace

SetSnd::SetSnd(Session &session, FolderBrowser browser, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_twips(session.services.screen.logicalDpi())
    , m_event(SoundEvent::AddDisk)
{
    setObjectName(QStringLiteral("SetSnd"));
    setWindowTitle(QStringLiteral("Sound Assignments"));
    m_SndFrm = panel(QStringLiteral("SndFrm"), this);

    const QString playSounds = QStringLiteral("Play sounds");
    m_SoundChk = named(new QCheckBox(playSounds, m_SndFrm), QStringLiteral("SoundChk"), playSounds);
    m_Sounds = named(new QListWidget(m_SndFrm), QStringLiteral("Sounds"), QStringLiteral("Events"));
    m_Sounds->setMinimumSize(m_twips(3495), m_twips(2370));
    m_WAVName = new QLabel(m_SndFrm);
    m_WAVName->setObjectName(QStringLiteral("WAVName"));
    m_WAVName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_WAVName->setMinimumHeight(m_twips(315));
    QPushButton *btnAssign = commandButton(QStringLiteral("btnAssign"), QStringLiteral("&Assign"), m_SndFrm);
    QPushButton *cmdClear = commandButton(QStringLiteral("cmdClear"), QStringLiteral("&Clear"), m_SndFrm);
    QPushButton *btnDone = commandButton(QStringLiteral("btnDone"), QStringLiteral("&Done"), m_SndFrm);

    m_chooserPart = new QWidget(m_SndFrm);
    m_chooser = new FolderChooser(std::move(browser), session.services.messages,
                                  {QStringLiteral("WAVDrive"), QStringLiteral("WAVDir"), QStringLiteral("WAVFiles")},
                                  m_chooserPart);
    m_chooser->driveList()->setMinimumWidth(m_twips(1815));
    m_chooser->folderList()->setMinimumSize(m_twips(1815), m_twips(1830));
    m_chooser->fileList()->setMinimumSize(m_twips(1695), m_twips(2370));
    m_btnTest = commandButton(QStringLiteral("btnTest"), QStringLiteral("&Test"), m_chooserPart);
    for (QPushButton *push : {btnAssign, cmdClear, btnDone, m_btnTest}) {
        // The twips size is only a floor, 73 x 25 pixels at 96 dpi; a caption in a larger font
        // widens or heightens its button.
        push->setMinimumSize(QSize(m_twips(1095), m_twips(375)).expandedTo(push->sizeHint()));
    }

    // The events and their buttons on the left; the chooser, shown while a file is assigned, on
    // the right, its Test button under the files.
    auto *events = new QVBoxLayout;
    events->setSpacing(m_twips(120));
    events->addWidget(m_SoundChk);
    events->addWidget(m_Sounds, 1);
    events->addWidget(m_WAVName);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAssign);
    buttons->addWidget(cmdClear);
    buttons->addWidget(btnDone);
    events->addLayout(buttons);
    auto *chooser = new QGridLayout(m_chooserPart);
    chooser->setContentsMargins(0, m_twips(480), 0, 0);
    chooser->setSpacing(m_twips(120));
    chooser->addWidget(m_chooser->driveList(), 0, 0);
    chooser->addWidget(m_chooser->folderList(), 1, 0);
    // The files span rows 0 and 1, beside both the drives and the folders, which leaves row 2 for
    // the Test button.
    chooser->addWidget(m_chooser->fileList(), 0, 1, 2, 1);
    chooser->addWidget(m_btnTest, 2, 1, Qt::AlignRight);
    chooser->setRowStretch(1, 1);
    auto *parts = new QHBoxLayout(m_SndFrm);
    parts->setContentsMargins(m_twips(240), m_twips(240), m_twips(240), m_twips(240));
    parts->setSpacing(m_twips(225));
    parts->addLayout(events);
    parts->addWidget(m_chooserPart, 1);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_SndFrm);

    // Each line carries its event's code, so the line acts on its own event however it sorts.
    for (int code = 0; code < soundEventCount; ++code) {
        auto *item = new QListWidgetItem(soundEventDescription(static_cast<SoundEvent>(code)), m_Sounds);
        item->setData(codeRole, code);
    }
    // Sorting starts once the list is filled; from here on a row number is no longer an event
    // code.
    m_Sounds->setSortingEnabled(true);

    m_session.SndIni.setKey(playSoundsKey);
    // Set before toggled is connected, so that opening the dialog does not write the setting back.
    // Text that is no short integer reads as 0: "1" ticks the box, while "yes" or "70000" leaves
    // it clear.
    m_SoundChk->setChecked(m_session.SndIni.value().trimmed().toShort() != 0);

    // Toggled, not clicked: a screen reader's toggle action and the space bar tick it too.
    connect(m_SoundChk, &QCheckBox::toggled, this, &SetSnd::switchSounds);
    connect(m_Sounds, &QListWidget::currentRowChanged, this, &SetSnd::selectEvent);
    connect(btnAssign, &QPushButton::clicked, this, [this] {
        // Nothing is written yet; this only brings up the chooser. The dialog is centred again
        // because its width has changed.
        shape(true);
        CenterForm(this, m_session.services.screen);
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] { assign(QString()); });
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnTest, &QPushButton::clicked, this, [this] {
        // Trying a file plays it whether event sounds are on or off.
        m_session.services.sound.play(m_chooser->highlightedFile());
    });
    connect(m_chooser, &FolderChooser::fileChosen, this, &SetSnd::assign);
    connect(m_chooser, &FolderChooser::folderShown, this, &SetSnd::folderShown);
    connect(m_chooser->fileList(), &QListWidget::currentRowChanged, this,
            [this](int row) { m_btnTest->setEnabled(row >= 0); });

    // Must follow the connections: selectEvent then replaces the initial m_event with the event of
    // the first sorted line and shows its file.
    m_Sounds->setCurrentRow(0);
    shape(false);
    // Called directly because the connection above reports only folders shown from now on.
    folderShown();
}

SetSnd::~SetSnd() = default;

void SetSnd::shape(bool wide)
{
    m_wide = wide;
    // Hidden, not only cut off, while narrow: the keyboard cannot reach a list nobody sees and
    // assign a file from it.
    m_chooserPart->setVisible(wide);
    const QSize drawn = m_twips(0, 0, wide ? wideTwips : narrowTwips, heightTwips).size();
    // Recomputes the layout at once, so the minimum size below counts the chooser only while it is
    // visible. If that minimum were 300 x 280 pixels in the narrow shape at 96 dpi, the dialog
    // would become 300 x 289.
    layout()->invalidate();
    layout()->activate();
    setFixedSize(drawn.expandedTo(layout()->totalMinimumSize()));
}

void SetSnd::selectEvent(int line)
{
    const QListWidgetItem *item = m_Sounds->item(line);
    // The row is -1 when no line is current; the last event then stays selected.
    if (!item) {
        return;
    }
    m_event = static_cast<SoundEvent>(item->data(codeRole).toInt());
    m_session.SndIni.setKey(soundEventKey(m_event));
    m_WAVName->setText(m_session.SndIni.value());
}

void SetSnd::switchSounds(bool on)
{
    // The accessor is pointed at each entry right before it is written, so the switch never
    // takes the place of the selected event's key.
    m_session.SndIni.setKey(playSoundsKey);
    const bool written = m_session.writeSetting(m_session.SndIni, on ? QStringLiteral("1") : QStringLiteral("0"));
    // Restored before the result is tested, so a failed write also leaves the accessor on the
    // selected event.
    m_session.SndIni.setKey(soundEventKey(m_event));
    if (!written) {
        // Without the blocker, putting the tick back would emit toggled and run this method again.
        const QSignalBlocker back(m_SoundChk);
        m_SoundChk->setChecked(!on);
        return;
    }
    // Reached only after a successful write, so the running program and the stored setting agree.
    m_session.settings.SoundsOn = on ? 1 : 0;
}

void SetSnd::assign(const QString &path)
{
    m_session.SndIni.setKey(soundEventKey(m_event));
    // The label changes only once the entry is written; after a failure it still shows the earlier
    // file.
    if (m_session.writeSetting(m_session.SndIni, path)) {
        m_WAVName->setText(path);
    }
}

void SetSnd::folderShown()
{
    QListWidget *files = m_chooser->fileList();
    files->setCurrentRow(files->count() > 0 ? 0 : -1);
    // Set here as well, because currentRowChanged is not emitted when the row stays the same.
    m_btnTest->setEnabled(files->currentRow() >= 0);
}

void AssignSounds(Session &session, QWidget *parent)
{
    SetSnd window(session, FolderBrowser(mountedVolumes(), chooserStartFolder(), {QStringLiteral("*.WAV")}), parent);
    CenterForm(&window, session.services.screen);
    // The result is ignored: closing the dialog in any way neither saves nor undoes an assignment.
    window.exec();
}
