#include "platform/qt/folderchooser.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>

namespace {

constexpr int pathRole = Qt::UserRole;

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString driveText(const MountedVolume &volume)
{
    return volume.label.isEmpty() ? volume.rootPath : volume.rootPath + QStringLiteral(" [") + volume.label + u']';
}

} // namespace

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
    for (const MountedVolume &volume : m_browser.drives()) {
        m_drives->addItem(driveText(volume));
    }
    connect(m_drives, &QComboBox::activated, this, &FolderChooser::chooseDrive);
    connect(m_folders, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openFolder(item->data(pathRole).toString()); });
    connect(m_files, &QListWidget::itemDoubleClicked, this, &FolderChooser::chooseHighlightedFile);
    m_folders->installEventFilter(this);
    m_files->installEventFilter(this);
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
    m_folders->clear();
    for (const FolderBrowser::FolderLine &line : m_browser.folderLines()) {
        auto *item = new QListWidgetItem(line.open ? openIcon : closedIcon,
                                         QString(line.depth * 2, QLatin1Char(' ')) + line.name, m_folders);
        item->setData(pathRole, line.path);
    }
    m_folders->setCurrentRow(m_browser.folderLine());
    m_files->clear();
    m_files->addItems(m_browser.files());
    Q_EMIT folderShown();
}

void FolderChooser::chooseHighlightedFile()
{
    // With nothing highlighted (an empty folder) there is no file to choose.
    const QString path = highlightedFile();
    if (!path.isEmpty()) {
        Q_EMIT fileChosen(path);
    }
}
