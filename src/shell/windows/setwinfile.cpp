/*
 * Edits one line of text, the command that starts the file manager, and keeps the settings file
 * and the session in step with it. The constructor builds all the parts at once, hides the lists
 * and fills the line from the stored setting. Browse reveals the lists, where choosing a file
 * replaces the whole line, typed arguments included. Accept writes the file first and the
 * session's copy second, and closes only when the write succeeded.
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The window is its background frame: 6015 x 1995 twips compact, 4995 twips tall with the lists
// shown, unless a larger font asks for more. Its parts keep 300 twips from its edges and 165 from
// each other, and the buttons 180 from its foot.
constexpr int widthTwips = 6015;
// At 96 dpi a pixel is 15 twips, so the window is 401 x 133 pixels compact and 401 x 333 with the
// lists.
constexpr int compactHeightTwips = 1995;
constexpr int expandedHeightTwips = 4995;
constexpr int edgeTwips = 300;
constexpr int gapTwips = 165;
constexpr int footTwips = 180;

// The font is set here, before the constructor reads sizeHint(), which depends on it.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *push = commandButton(name, caption, parent);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    push->setFont(arial);
    return push;
}

} // namespace

// session is kept by reference and must outlive the dialog.
SetWinFile::SetWinFile(Session &session, FolderBrowser browser, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_twips(session.services.screen.logicalDpi())
{
    setObjectName(QStringLiteral("SetWinFile"));
    setWindowTitle(QStringLiteral("Set File Manager"));

    m_Frame = panel(QStringLiteral("Frame"), this);
    QFrame *box = panel(QStringLiteral("Mh3dFrame1"), m_Frame);
    box->setMinimumHeight(m_twips(975));
    auto *label = new QLabel(QStringLiteral("File manager path and name"), box);
    label->setObjectName(QStringLiteral("Label1"));
    m_NFile = named(new QLineEdit(box), QStringLiteral("NFile"), label->text());
    m_NFile->setMinimumWidth(m_twips(3915));
    m_NFile->installEventFilter(this);
    QPushButton *cmdBrowse = button(QStringLiteral("cmdBrowse"), QStringLiteral("&Browse..."), box);
    auto *line = new QGridLayout(box);
    line->setContentsMargins(m_twips(120), m_twips(120), m_twips(120), m_twips(120));
    line->addWidget(label, 0, 0, 1, 2);
    line->addWidget(m_NFile, 1, 0);
    line->addWidget(cmdBrowse, 1, 1);

    m_cmdAccept = button(QStringLiteral("cmdAccept"), QStringLiteral("&Accept"), m_Frame);
    m_cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), m_Frame);
    for (QPushButton *push : {cmdBrowse, m_cmdAccept, m_cmdCancel}) {
        // At least 73 x 25 pixels at 96 dpi, and more in either direction where the caption needs
        // it.
        push->setMinimumSize(QSize(m_twips(1095), m_twips(375)).expandedTo(push->sizeHint()));
    }

    m_DFrame = panel(QStringLiteral("DFrame"), m_Frame);
    m_chooser =
        new FolderChooser(std::move(browser), session.services.messages,
                          {QStringLiteral("Drive1"), QStringLiteral("Dir1"), QStringLiteral("File1")}, m_DFrame);
    m_chooser->driveList()->setMinimumWidth(m_twips(2475));
    m_chooser->folderList()->setMinimumSize(m_twips(2475), m_twips(1830));
    m_chooser->fileList()->setMinimumSize(m_twips(2235), m_twips(2175));
    auto *folders = new QVBoxLayout;
    folders->addWidget(m_chooser->driveList());
    folders->addWidget(m_chooser->folderList(), 1);
    auto *lists = new QHBoxLayout(m_DFrame);
    lists->setContentsMargins(m_twips(180), m_twips(180), m_twips(180), m_twips(180));
    lists->addLayout(folders);
    lists->addWidget(m_chooser->fileList(), 1);

    auto *parts = new QVBoxLayout(m_Frame);
    parts->setContentsMargins(m_twips(edgeTwips), m_twips(edgeTwips), m_twips(edgeTwips), m_twips(footTwips));
    parts->setSpacing(m_twips(gapTwips));
    parts->addWidget(box);
    parts->addWidget(m_DFrame, 1);
    parts->addLayout(buttonRow({m_cmdAccept, m_cmdCancel}));
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_Frame);

    // Accept and Cancel are created before the lists, so by default Tab would reach them first.
    setTabOrder(m_NFile, cmdBrowse);
    setTabOrder(cmdBrowse, m_chooser->driveList());
    setTabOrder(m_chooser->driveList(), m_chooser->folderList());
    setTabOrder(m_chooser->folderList(), m_chooser->fileList());
    setTabOrder(m_chooser->fileList(), m_cmdAccept);
    setTabOrder(m_cmdAccept, m_cmdCancel);

    connect(cmdBrowse, &QPushButton::clicked, this, &SetWinFile::browse);
    connect(m_cmdAccept, &QPushButton::clicked, this, &SetWinFile::acceptCommandLine);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chooser, &FolderChooser::fileChosen, m_NFile, &QLineEdit::setText);

    // Needs the finished layouts, since shape() measures through layout().
    shape(false);
    // Read anew: the file may have changed since start-up.
    session.Init.setSection(QStringLiteral("WinFile"));
    // Init is left on this section and key: acceptCommandLine() writes through it without
    // selecting them again, so nothing may move it while the dialog is open.
    session.Init.setKey(QStringLiteral("MyWinFile"));
    m_NFile->setText(session.Init.value());
}

SetWinFile::~SetWinFile() = default;

bool SetWinFile::expanded() const
{
    // isVisible() would also be false before the window itself is shown.
    return !m_DFrame->isHidden();
}

void SetWinFile::shape(bool expanded)
{
    m_DFrame->setVisible(expanded);
    const QSize drawn = m_twips(0, 0, widthTwips, expanded ? expandedHeightTwips : compactHeightTwips).size();
    // The minimum must be worked out anew once the lists have come or gone; a cached one would
    // belong to the other shape.
    layout()->invalidate();
    layout()->activate();
    // Takes the larger of each dimension: drawn at 401 x 133 with parts that need 380 x 150, the
    // window is fixed at 401 x 150.
    setFixedSize(drawn.expandedTo(layout()->totalMinimumSize()));
}

void SetWinFile::browse()
{
    shape(true);
    // The window grew from its top left corner, so it is centred again.
    CenterForm(this, m_session.services.screen);
}

void SetWinFile::acceptCommandLine()
{
    const QString commandLine = m_NFile->text();
    // Accept on an empty line stores nothing and leaves the dialog open.
    if (commandLine.isEmpty()) {
        return;
    }
    // Any text is taken as typed; it is the command line the file-manager command starts.
    if (!m_session.writeSetting(m_session.Init, commandLine)) {
        // The dialog stays open with the text kept, and FileManagerPath keeps its old value.
        return;
    }
    m_session.settings.FileManagerPath = commandLine;
    accept();
}

bool SetWinFile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_NFile && event->type() == QEvent::FocusIn) {
        // After the focus change has run its course, so a mouse click does not undo it.
        QTimer::singleShot(0, m_NFile, &QLineEdit::selectAll);
    }
    // The focus event is only observed; the line edit still handles it.
    return QDialog::eventFilter(watched, event);
}

void ChooseFileManager(Session &session, QWidget *parent)
{
    // The result of exec() is not needed: Accept has stored the line by then.
    SetWinFile window(session, FolderBrowser(mountedVolumes(), chooserStartFolder()), parent);
    CenterForm(&window, session.services.screen);
    window.exec();
}
