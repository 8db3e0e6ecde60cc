/*
 * Runs a modal dialog that edits one command line, the one that starts the file manager. The
 * constructor builds the compact and the expanded layout together and fills the text box from the
 * settings file; shape() then switches between them by hiding or showing the lists. A typed line
 * and a file picked in the lists meet in the same text box. acceptCommandLine() reads only that
 * box, and writes the settings file before FileManagerPath.
 */
#include "shell/windows/setwinfile.h"

#include "platform/messagebox.h"
#include "platform/qt/centerform.h"
#include "platform/qt/controls.h"
#include "platform/qt/folderchooser.h"
#include "platform/screeninfo.h"
#include "platform/twips.h"
#include "shell/session.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// The window is as tall as its background frame: 1995 twips compact, 4995 with the lists shown.
constexpr int widthTwips = 6015;
// The lists' frame starts at 1440 and is 2835 high, so it ends at 4275 and the expanded buttons at
// 4440 sit just below it. Height and button top both grow by 3000, which keeps 180 twips free
// under the buttons.
constexpr int compactHeightTwips = 1995;
constexpr int expandedHeightTwips = 4995;
constexpr int compactButtonTop = 1440;
constexpr int expandedButtonTop = 4440;

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *push = commandButton(name, caption, parent);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    push->setFont(arial);
    return push;
}

} // namespace

SetWinFile::SetWinFile(Session &session, FolderBrowser browser, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_twips(session.services.screen.logicalDpi())
{
    setObjectName(QStringLiteral("SetWinFile"));
    setWindowTitle(QStringLiteral("Set File Manager"));

    m_Frame = panel(QStringLiteral("Frame"), this);
    QFrame *box = panel(QStringLiteral("Mh3dFrame1"), m_Frame);
    box->setGeometry(m_twips(300, 300, 5415, 975));
    auto *label = new QLabel(QStringLiteral("File manager path and name"), box);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(m_twips(120, 120, 2415, 195));
    // Today's fonts are larger than the ones the layout was drawn for: let the caption grow.
    label->resize(label->size().expandedTo(label->sizeHint()));
    m_NFile = named(new QLineEdit(box), QStringLiteral("NFile"), label->text());
    m_NFile->setGeometry(m_twips(120, 420, 3915, 285));
    m_NFile->installEventFilter(this);
    QPushButton *cmdBrowse = button(QStringLiteral("cmdBrowse"), QStringLiteral("&Browse..."), box);
    cmdBrowse->setGeometry(m_twips(4200, 360, 1095, 375));

    m_cmdAccept = button(QStringLiteral("cmdAccept"), QStringLiteral("&Accept"), m_Frame);
    m_cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), m_Frame);

    m_DFrame = panel(QStringLiteral("DFrame"), m_Frame);
    m_DFrame->setGeometry(m_twips(300, 1440, 5415, 2835));
    m_chooser =
        new FolderChooser(std::move(browser), session.services.messages,
                          {QStringLiteral("Drive1"), QStringLiteral("Dir1"), QStringLiteral("File1")}, m_DFrame);
    m_chooser->driveList()->setGeometry(m_twips(180, 180, 2475, 315));
    m_chooser->folderList()->setGeometry(m_twips(180, 660, 2475, 1830));
    m_chooser->fileList()->setGeometry(m_twips(2940, 300, 2235, 2175));

    setTabOrder(m_NFile, cmdBrowse);
    setTabOrder(cmdBrowse, m_chooser->driveList());
    setTabOrder(m_chooser->driveList(), m_chooser->folderList());
    setTabOrder(m_chooser->folderList(), m_chooser->fileList());
    setTabOrder(m_chooser->fileList(), m_cmdAccept);
    setTabOrder(m_cmdAccept, m_cmdCancel);

    connect(cmdBrowse, &QPushButton::clicked, this, &SetWinFile::browse);
    connect(m_cmdAccept, &QPushButton::clicked, this, &SetWinFile::acceptCommandLine);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A picked file replaces the whole text, including anything typed after the program name.
    connect(m_chooser, &FolderChooser::fileChosen, m_NFile, &QLineEdit::setText);

    // Places the buttons and hides the lists, so it can run only once m_Frame, both buttons and
    // m_DFrame exist.
    shape(false);
    // Read anew: the file may have changed since start-up.
    session.Init.setSection(QStringLiteral("WinFile"));
    session.Init.setKey(QStringLiteral("MyWinFile"));
    m_NFile->setText(session.Init.value());
}

SetWinFile::~SetWinFile() = default;

// Asks isHidden() because isVisible() is false for a child until its window is shown, while the
// hidden flag follows setVisible() at once.
bool SetWinFile::expanded() const
{
    return !m_DFrame->isHidden();
}

// At 96 dpi 15 twips make a pixel, so the window is 401 x 133 pixels compact and 401 x 333
// expanded. It takes its fixed size from m_Frame, which must be sized first.
void SetWinFile::shape(bool expanded)
{
    const int height = expanded ? expandedHeightTwips : compactHeightTwips;
    const int buttonTop = expanded ? expandedButtonTop : compactButtonTop;
    m_Frame->setGeometry(m_twips(0, 0, widthTwips, height));
    m_cmdAccept->setGeometry(m_twips(3300, buttonTop, 1095, 375));
    m_cmdCancel->setGeometry(m_twips(4500, buttonTop, 1095, 375));
    m_DFrame->setVisible(expanded);
    setFixedSize(m_Frame->size());
}

void SetWinFile::browse()
{
    shape(true);
    // Centring uses the new height, so it has to come after shape().
    CenterForm(this, m_session.services.screen);
}

// An empty box or a failed write leaves the dialog open and FileManagerPath unchanged, so the
// value in memory does not get ahead of the file. No section or key is passed here: Init must
// still stand where the constructor set it.
void SetWinFile::acceptCommandLine()
{
    const QString commandLine = m_NFile->text();
    if (commandLine.isEmpty()) {
        return;
    }
    // Any text is taken as typed; it is the command line the file-manager command starts.
    if (!m_session.writeSetting(m_session.Init, commandLine)) {
        return;
    }
    m_session.settings.FileManagerPath = commandLine;
    accept();
}

// Only schedules the selection; the event itself still goes on to the text box.
bool SetWinFile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_NFile && event->type() == QEvent::FocusIn) {
        // After the focus change has run its course, so a mouse click does not undo it.
        QTimer::singleShot(0, m_NFile, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void ChooseFileManager(Session &session, QWidget *parent)
{
    SetWinFile window(session, FolderBrowser(mountedVolumes(), chooserStartFolder()), parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
