/*
 * Shows the dialog that adds a disk to the catalog from a drive, a folder or an image file. The
 * source chosen is kept in m_source as the user picks it; accepting opens that source, runs the
 * logging under a progress window and then shows the new disk. The ticks for ZIP logging and
 * descriptions are mirrored in the session as they change, the one for folder levels after a disk
 * was added. A cancelled dialog is kept by its parent and used again, an accepted one is deleted.
 */
#include "logging/windows/adddisk.h"

#include "logging/adddiskflow.h"
#include "logging/windows/progresswindow.h"
#include "logging/windows/sessionlogging.h"
#include "platform/eventsounds.h"
#include "platform/homefolder.h"
#include "platform/medium.h"
#include "platform/messagebox.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "shell/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Runs once for a dialog that may be shown several times, so whatever must be fresh at each
// showing belongs in showEvent. The other choices survive a Cancel.
AddDisk::AddDisk(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("AddDisk"));
    setWindowTitle(QStringLiteral("Add New Disk"));

    auto *nameFrame = named(new QFrame(this), QStringLiteral("Mh3dFrame1"), QString());
    nameFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *label = named(new QLabel(QStringLiteral("Disk name:"), nameFrame), QStringLiteral("Label1"),
                        QStringLiteral("Disk name:"));
    m_NewName = named(new QLineEdit(nameFrame), QStringLiteral("NewName"), QStringLiteral("Disk name:"));
    limitVisibleLength(m_NewName, longestDiskName);
    label->setBuddy(m_NewName);
    const QString from = QStringLiteral("From:");
    auto *fromLabel = new QLabel(QStringLiteral("F&rom:"), nameFrame);
    m_cboFrom = named(new QComboBox(nameFrame), QStringLiteral("cboFrom"), from);
    // The order matters: chooseSource casts indexes 0 to 2 to MediumSource::Kind and takes 3 for a
    // folder and 4 for an image file. A new item has to be matched there.
    m_cboFrom->addItems({QStringLiteral("Drive A: or B:"), QStringLiteral("Drive A:"), QStringLiteral("Drive B:"),
                         QStringLiteral("A folder..."), QStringLiteral("An image file...")});
    fromLabel->setBuddy(m_cboFrom);
    m_lblSource = named(new QLabel(nameFrame), QStringLiteral("lblSource"), QStringLiteral("Source"));
    m_lblSource->setWordWrap(true);
    m_lblSource->hide();
    auto *nameRows = new QGridLayout(nameFrame);
    nameRows->addWidget(label, 0, 0);
    nameRows->addWidget(m_NewName, 0, 1);
    nameRows->addWidget(fromLabel, 1, 0);
    nameRows->addWidget(m_cboFrom, 1, 1);
    nameRows->addWidget(m_lblSource, 2, 1);
    nameRows->setColumnStretch(1, 1);

    auto *optionFrame = named(new QFrame(this), QStringLiteral("Mh3dFrame2"), QString());
    optionFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const QString option = QStringLiteral("Automatically log *.ZIP file information");
    m_GetZip = named(new QCheckBox(option, optionFrame), QStringLiteral("GetZip"), option);
    const QString descriptions = QStringLiteral("Use &descriptions from the disk");
    m_Descriptions = named(new QCheckBox(descriptions, optionFrame), QStringLiteral("Descriptions"),
                           QStringLiteral("Use descriptions from the disk"));
    m_Descriptions->setToolTip(QStringLiteral("Files without a note take the one DESCRIPT.ION or FILE_ID.DIZ gives"));
    m_Descriptions->setChecked(m_session.addDisk.descriptions);
    const QString levels = QStringLiteral("All &folder levels");
    m_AllLevels =
        named(new QCheckBox(levels, optionFrame), QStringLiteral("AllLevels"), QStringLiteral("All folder levels"));
    m_AllLevels->setChecked(m_session.settings.AllLevels);
    auto *options = new QVBoxLayout(optionFrame);
    options->addWidget(m_GetZip);
    options->addWidget(m_AllLevels);
    options->addWidget(m_Descriptions);

    m_btnAccept = commandButton(QStringLiteral("btnAccept"), QStringLiteral("&Accept"), this);
    m_btnAccept->setEnabled(false);
    QPushButton *cancel = commandButton(QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), this);
    QHBoxLayout *buttons = buttonRow({m_btnAccept, cancel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(nameFrame);
    layout->addWidget(optionFrame);
    layout->addLayout(buttons);
    // The window keeps to the size its layout asks for, so it grows and shrinks as the source line
    // is shown and hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Matches the box, which starts without a tick; the toggled signal keeps the two equal from
    // here on.
    m_session.addDisk.getZip = false;
    connect(m_GetZip, &QCheckBox::toggled, this, [this](bool ticked) { m_session.addDisk.getZip = ticked; });
    // Stored at once, so the choice stays even when the dialog is then cancelled.
    connect(m_Descriptions, &QCheckBox::toggled, this, [this](bool ticked) {
        m_session.addDisk.descriptions = ticked;
        m_session.writeSetting(m_session.option(QStringLiteral("Descriptions")),
                               ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // Only what the user does to the text decides about Accept; clearing it on a showing does not.
    connect(m_NewName, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_btnAccept->setEnabled(!text.isEmpty()); });
    // Return in the field does not depend on the button being enabled, so the empty name is tested
    // here again.
    connect(m_NewName, &QLineEdit::returnPressed, this, [this] {
        if (!m_NewName->text().isEmpty()) {
            AcceptNewDisk();
        }
    });
    connect(m_btnAccept, &QPushButton::clicked, this, &AddDisk::AcceptNewDisk);
    // The activated signal comes from the user's choice alone, even of the item already shown. So
    // choosing "A folder..." twice opens the chooser twice, and the setCurrentIndex in
    // chooseSource does not call it again.
    connect(m_cboFrom, &QComboBox::activated, this, &AddDisk::chooseSource);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

AddDisk::~AddDisk()
{
    // The tick for ZIP files does not outlast the dialog, while a cancelled dialog that is kept
    // leaves it in the session.
    m_session.addDisk.getZip = false;
}

void AddDisk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored; without this return they would wipe a name half typed.
    if (event->spontaneous()) {
        return;
    }
    m_NewName->clear();
    m_NewName->setFocus();
    m_session.PlayEventSound(SoundEvent::AddDisk);
}

// Turns the item picked into m_source. A drive is taken at once, while a folder or image counts
// only once the chooser is accepted; until then the former source stays in force.
void AddDisk::chooseSource(int index)
{
    if (index < 3) {
        m_source = {static_cast<MediumSource::Kind>(index), QString()};
        m_lblSource->hide();
        return;
    }
    const bool folder = index == 3;
    // Opens in the folder that holds the former choice, so after "/disks/games1" it starts in
    // "/disks"; without one it starts in the user's home.
    QFileDialog chooser(this, folder ? QStringLiteral("Add a Folder") : QStringLiteral("Add an Image File"),
                        m_source.path.isEmpty() ? userHome() : QFileInfo(m_source.path).path());
    chooser.setObjectName(QStringLiteral("AddFrom"));
    chooser.setFileMode(folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (folder) {
        chooser.setOption(QFileDialog::ShowDirsOnly);
    }
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        m_source = {MediumSource::Path, chooser.selectedFiles().constFirst()};
        m_lblSource->setText(QDir::toNativeSeparators(m_source.path));
        m_lblSource->show();
        return;
    }
    // The chooser was cancelled, but the box already shows the new item. It is set back to what
    // m_source still says: a path to item 3 or 4, a drive to the index equal to its kind.
    m_cboFrom->setCurrentIndex(m_source.kind == MediumSource::Path ? (QFileInfo(m_source.path).isDir() ? 3 : 4)
                                                                   : int(m_source.kind));
}

void AddDisk::AcceptNewDisk()
{
    const QString name = m_NewName->text();
    // Accept can still be enabled from an earlier showing although the name was cleared since, so
    // an empty name can get this far.
    if (name.isEmpty()) {
        m_session.services.messages.show(QStringLiteral("Please give the disk a name!"), MessageBox::Exclamation,
                                         QStringLiteral("Error!"));
        m_NewName->setFocus();
        return;
    }
    // Declared outside the try and ahead of the logging block because the context refers to these
    // drives by reference; they must live until the adding is over. When it stays null, the
    // context is built without them.
    std::unique_ptr<Drives> pointed;
    try {
        pointed = drivesFor(m_session, m_source);
    } catch (const MediumError &error) {
        showFailure(m_session.services.messages, error.text());
        return;
    }
    // Comes after the source was opened, so a source that fails leaves both records alone.
    m_session.DiskData.updateRecord();
    m_session.FileData.updateRecord();
    std::optional<AddedDisk> added;
    {
        // The block limits the life of the progress window: it is gone before the result is looked
        // at and the new disk shown.
        ProgressWindow progress(m_session, QStringLiteral("Adding the disk"), this);
        LoggingContext context =
            pointed ? loggingContext(m_session, progress, *pointed) : loggingContext(m_session, progress);
        added = addDiskToCatalog(context, name, m_GetZip->isChecked(), m_AllLevels->isChecked(),
                                 m_Descriptions->isChecked());
    }
    // Nothing was added: the dialog stays open with its name and choices, ready for another try.
    if (!added) {
        return;
    }
    // Written only when the tick differs from the setting, and the setting in memory follows only
    // when the write succeeded, so the two do not drift apart.
    if (m_AllLevels->isChecked() != m_session.settings.AllLevels &&
        m_session.writeSetting(m_session.option(QStringLiteral("AllLevels")),
                               m_AllLevels->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))) {
        m_session.settings.AllLevels = m_AllLevels->isChecked();
    }
    // The new disk's files in the order they were logged.
    showDisk(m_session, added->ID, FileOrder::Natural);
    m_session.PlayEventSound(SoundEvent::EndAdd);
    accept();
}

void AddNewDisk(Session &session, QWidget *parent)
{
    Q_ASSERT(parent);
    // Finds the dialog an earlier Cancel left behind, with its source and ticks. Looking at direct
    // children keeps out one that belongs to another window inside this parent.
    auto *dialog = parent->findChild<AddDisk *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new AddDisk(session, parent);
    }
    CenterForm(dialog, session.services.screen);
    // After an Accept the dialog is deleted, so the next call builds a fresh one; after a Cancel
    // it stays hidden with its parent, which owns it.
    if (dialog->exec() == QDialog::Accepted) {
        delete dialog;
    }
}
