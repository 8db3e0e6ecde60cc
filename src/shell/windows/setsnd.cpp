/*
 * Lets the user choose a sound file for each program event and switch event sounds on or off. The
 * list selects the event, and Assign widens the window to reveal a file chooser whose chosen file
 * is written for that event. All reads and writes go through the session's single SndIni accessor,
 * which points at one key at a time, so each method sets the key before using it. Changes are
 * saved at once; Done only closes the window.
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
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <array>

namespace {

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
    m_SoundChk->setGeometry(m_twips(240, 240, 3495, 375));
    m_Sounds = named(new QListWidget(m_SndFrm), QStringLiteral("Sounds"), QStringLiteral("Events"));
    m_Sounds->setGeometry(m_twips(240, 720, 3495, 2370));
    m_WAVName = new QLabel(m_SndFrm);
    m_WAVName->setObjectName(QStringLiteral("WAVName"));
    m_WAVName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_WAVName->setGeometry(m_twips(240, 3240, 3495, 315));
    QPushButton *btnAssign =
        commandButton(QStringLiteral("btnAssign"), QStringLiteral("&Assign"), m_twips(240, 3720, 1095, 375), m_SndFrm);
    QPushButton *cmdClear =
        commandButton(QStringLiteral("cmdClear"), QStringLiteral("&Clear"), m_twips(1440, 3720, 1095, 375), m_SndFrm);
    QPushButton *btnDone =
        commandButton(QStringLiteral("btnDone"), QStringLiteral("&Done"), m_twips(2640, 3720, 1095, 375), m_SndFrm);

    // The browser is moved into the chooser, so the parameter must not be used after this.
    m_chooser =
        new FolderChooser(std::move(browser), session.services.messages,
                          {QStringLiteral("WAVDrive"), QStringLiteral("WAVDir"), QStringLiteral("WAVFiles")}, m_SndFrm);
    m_chooser->driveList()->setGeometry(m_twips(3960, 720, 1815, 315));
    m_chooser->folderList()->setGeometry(m_twips(3960, 1260, 1815, 1830));
    m_chooser->fileList()->setGeometry(m_twips(6000, 720, 1695, 2370));
    m_btnTest =
        commandButton(QStringLiteral("btnTest"), QStringLiteral("&Test"), m_twips(6600, 3240, 1095, 375), m_SndFrm);

    // Each line carries its event's code, so the line acts on its own event however it sorts.
    for (int code = 0; code < soundEventCount; ++code) {
        auto *item = new QListWidgetItem(soundEventDescription(static_cast<SoundEvent>(code)), m_Sounds);
        item->setData(codeRole, code);
    }
    // Sorted only after filling. From here a row number says nothing about the event: row 0 is the
    // first description in the alphabet, not code 0.
    m_Sounds->setSortingEnabled(true);

    m_session.SndIni.setKey(playSoundsKey);
    // Text that is empty or not a number converts to 0 and leaves the box unticked; " 1 " is
    // trimmed and ticks it. This comes before the toggled connection, so showing the stored value
    // does not write it back.
    m_SoundChk->setChecked(m_session.SndIni.value().trimmed().toShort() != 0);

    // Toggled, not clicked: a screen reader's toggle action and the space bar tick it too.
    connect(m_SoundChk, &QCheckBox::toggled, this, &SetSnd::switchSounds);
    connect(m_Sounds, &QListWidget::currentRowChanged, this, &SetSnd::selectEvent);
    // Widened first, then centred, because the centre depends on the new width.
    connect(btnAssign, &QPushButton::clicked, this, [this] {
        shape(true);
        CenterForm(this, m_session.services.screen);
    });
    // Clearing is assigning an empty path.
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

    // Done after the connections, so selectEvent runs and fills in the first event's key and file
    // name.
    m_Sounds->setCurrentRow(0);
    shape(false);
    folderShown();
}

SetSnd::~SetSnd() = default;

// Switches between the narrow and the wide form. At 96 dpi the window is 261 or 529 pixels wide
// and 289 high; the chooser starts at 3960 twips, just beyond the narrow width of 3915.
void SetSnd::shape(bool wide)
{
    m_wide = wide;
    // Hidden, not only cut off, while narrow: the keyboard cannot reach a list nobody sees and
    // assign a file from it.
    const std::array<QWidget *, 4> chooser{m_chooser->driveList(), m_chooser->folderList(), m_chooser->fileList(),
                                           m_btnTest};
    for (QWidget *part : chooser) {
        part->setVisible(wide);
    }
    m_SndFrm->setGeometry(m_twips(0, 0, wide ? wideTwips : narrowTwips, heightTwips));
    // Fixed to the panel's size, so only this method changes it.
    setFixedSize(m_SndFrm->size());
}

void SetSnd::selectEvent(int line)
{
    // There is no item when the list has no current row (-1); the event selected before then stays
    // in force.
    const QListWidgetItem *item = m_Sounds->item(line);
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
    // Points the accessor back at the selected event, whether or not the write succeeded.
    m_session.SndIni.setKey(soundEventKey(m_event));
    if (!written) {
        // The setting was not saved, so the tick goes back. With signals blocked this does not
        // call switchSounds again and try a second write.
        const QSignalBlocker back(m_SoundChk);
        m_SoundChk->setChecked(!on);
        return;
    }
    // Changed only after a successful write, so the running program and the stored setting agree.
    m_session.settings.SoundsOn = on ? 1 : 0;
}

// Writes the path for the selected event. The label changes only if the write succeeded, so it
// goes on showing the stored file otherwise.
void SetSnd::assign(const QString &path)
{
    m_session.SndIni.setKey(soundEventKey(m_event));
    if (m_session.writeSetting(m_session.SndIni, path)) {
        m_WAVName->setText(path);
    }
}

// Highlights the first file of a newly shown folder, or none if it has no files.
void SetSnd::folderShown()
{
    QListWidget *files = m_chooser->fileList();
    files->setCurrentRow(files->count() > 0 ? 0 : -1);
    // Set directly as well, since the list sends no signal when the row number stays the same, as
    // from -1 to -1 between two empty folders.
    m_btnTest->setEnabled(files->currentRow() >= 0);
}

void AssignSounds(Session &session, QWidget *parent)
{
    // The chooser lists only WAV files. The dialog lives on the stack: exec returns when it is
    // closed, and it is then destroyed.
    SetSnd window(session, FolderBrowser(mountedVolumes(), chooserStartFolder(), {QStringLiteral("*.WAV")}), parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
