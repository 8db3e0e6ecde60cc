/*
 * Shows the state of one FolderBrowser in three lists. A user's choice changes the browser first,
 * then showFolder refills the lists from it, so the widgets hold no state of their own that could
 * drift. Double-clicks arrive as signals and Enter through an event filter, and both end in the
 * same methods. Choosing a file changes nothing here; it only sends out fileChosen.
 */
#include "platform/qt/folderchooser.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// Folder lines carry their path and depth under the first two roles, drive lines their search name
// under the third.
constexpr int pathRole = Qt::UserRole;
constexpr int depthRole = Qt::UserRole + 1;
constexpr int searchRole = Qt::UserRole + 2;

// The folder lines hold the bare names, so typing a name finds its line; the indentation that
// shows a folder's depth is added only where the line is drawn.
class IndentedLines final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills in the text, so it has to run before the indentation is added. A
        // depth of 3 gives six spaces.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.prepend(QString(index.data(depthRole).toInt() * 2, QLatin1Char(' ')));
    }
};

// The drives as the drive list shows them ("/media/me/STICK [SPARE]"), found by typing the name
// of their mount folder ("STICK"); the root by typing "/".
class DriveLines final : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    // Only searches are redirected; drawing still reads the display text. Any lookup by display
    // text therefore compares mount names, not the lines shown.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override
    {
        return QStandardItemModel::match(start, role == Qt::DisplayRole ? searchRole : role, value, hits, flags);
    }
};

// "/media/me/STICK" gives "STICK"; "/" has no part that is not empty and is given back whole.
QString mountName(const QString &rootPath)
{
    const QString name = rootPath.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return name.isEmpty() ? rootPath : name;
}

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Key_Return is the main key, Key_Enter the one on the keypad.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString driveText(const MountedVolume &volume)
{
    return volume.label.isEmpty() ? volume.rootPath : volume.rootPath + QStringLiteral(" [") + volume.label + u']';
}

} // namespace

QString chooserStartFolder()
{
    const QString home = QDir::homePath();
    // A home folder that is the root counts as none.
    return QFileInfo(home).isDir() && home != QDir::rootPath() ? home : QStringLiteral("/media");
}

// The message box is kept by reference and must outlive the chooser.
FolderChooser::FolderChooser(FolderBrowser browser, MessageBox &messages, const Names &names, QWidget *parent)
    : QObject(parent)
    , m_browser(std::move(browser))
    , m_messages(messages)
    , m_drives(new QComboBox(parent))
    , m_folders(new QListWidget(parent))
    , m_files(new QListWidget(parent))
{
    m_drives->setObjectName(names.drives);
    m_folders->setObjectName(names.folders);
    m_files->setObjectName(names.files);
    m_drives->setAccessibleName(QStringLiteral("Drives"));
    m_folders->setAccessibleName(QStringLiteral("Folders"));
    m_files->setAccessibleName(QStringLiteral("Files"));
    // Set before the items are added, because addItem and setItemData work on the model in place
    // at that time.
    m_drives->setModel(new DriveLines(m_drives));
    // Drives are added in the browser's order, so a row of the list serves as the index for
    // setDrive.
    for (const MountedVolume &volume : m_browser.drives()) {
        m_drives->addItem(driveText(volume));
        m_drives->setItemData(m_drives->count() - 1, mountName(volume.rootPath), searchRole);
    }
    m_folders->setItemDelegate(new IndentedLines(m_folders));
    // activated comes only from the user, so the setCurrentIndex calls below do not lead back into
    // chooseDrive.
    connect(m_drives, &QComboBox::activated, this, &FolderChooser::chooseDrive);
    connect(m_folders, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openFolder(item->data(pathRole).toString()); });
    connect(m_files, &QListWidget::itemDoubleClicked, this, &FolderChooser::chooseHighlightedFile);
    m_folders->installEventFilter(this);
    m_files->installEventFilter(this);
    // Nobody can be connected to folderShown yet, so the owner has to read the first folder
    // itself.
    showFolder();
}

QString FolderChooser::highlightedFile() const
{
    const QListWidgetItem *item = m_files->currentItem();
    return item ? m_browser.pathOf(item->text()) : QString();
}

bool FolderChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnter(event)) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_folders) {
        if (const QListWidgetItem *item = m_folders->currentItem()) {
            openFolder(item->data(pathRole).toString());
        }
    } else if (watched == m_files) {
        chooseHighlightedFile();
    }
    // Enter is consumed even when no line is highlighted.
    return true;
}

void FolderChooser::chooseDrive(int index)
{
    if (!m_browser.setDrive(index)) {
        m_messages.show(QStringLiteral("The device you are trying to access is not online or does not exist."),
                        MessageBox::Stop, QStringLiteral("Warning!"));
        // The lists stay where they were; the drive list goes back with them, so the same drive
        // can be chosen again once it is ready.
        m_drives->setCurrentIndex(m_browser.drive());
        return;
    }
    showFolder();
}

// Opening the folder already shown does nothing: the lists keep their highlight and folderShown is
// not sent.
void FolderChooser::openFolder(const QString &path)
{
    if (path == m_browser.folder()) {
        return;
    }
    m_browser.setFolder(path);
    showFolder();
}

void FolderChooser::showFolder()
{
    m_drives->setCurrentIndex(m_browser.drive());
    const QIcon openIcon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    // This deletes the old items, so callers pass the path as a string of its own, not as a
    // reference into an item.
    m_folders->clear();
    for (const FolderBrowser::FolderLine &line : m_browser.folderLines()) {
        // Making the item with the list as its parent appends it and gives the list ownership.
        auto *item = new QListWidgetItem(line.open ? openIcon : closedIcon, line.name, m_folders);
        item->setData(pathRole, line.path);
        item->setData(depthRole, line.depth);
    }
    // Valid only while the rows stand in the order of folderLines, with none left out or added.
    m_folders->setCurrentRow(m_browser.folderLine());
    m_files->clear();
    m_files->addItems(m_browser.files());
    // Sent last, so a listener finds all three lists already up to date.
    Q_EMIT folderShown();
}

// Serves both double-click and Enter: a double-clicked line is also the current one, which
// highlightedFile reads.
void FolderChooser::chooseHighlightedFile()
{
    // With nothing highlighted (an empty folder) there is no file to choose.
    const QString path = highlightedFile();
    if (!path.isEmpty()) {
        Q_EMIT fileChosen(path);
    }
}
