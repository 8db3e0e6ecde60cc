#pragma once

#include "platform/folderbrowser.h"

#include <QObject>

class MessageBox;
class QComboBox;
class QListWidget;
class QWidget;

// Where a chooser window starts: the home folder, or /media when there is none.
QString chooserStartFolder();

// The drive, folder and file lists of a chooser window, kept in step: choosing a drive shows its
// current folder, opening a folder (double-click or Enter) lists its files, and a double-click or
// Enter in the file list chooses a file. Enter is consumed by the lists, so it never reaches the
// window's buttons. The lists are made as children of the parent; the window places them.
class FolderChooser final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderChooser)

public:
    struct Names
    {
        QString drives;
        QString folders;
        QString files;
    };

    FolderChooser(FolderBrowser browser, MessageBox &messages, const Names &names, QWidget *parent);

    QComboBox *driveList() const { return m_drives; }
    QListWidget *folderList() const { return m_folders; }
    QListWidget *fileList() const { return m_files; }
    const FolderBrowser &browser() const { return m_browser; }

    // Full path of the highlighted file; empty when no file is highlighted.
    QString highlightedFile() const;
    // Shows the folder, as opening it in the folder list does.
    void openFolder(const QString &path);

Q_SIGNALS:
    // The lists show another folder.
    void folderShown();
    void fileChosen(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseDrive(int index);
    void showFolder();
    void chooseHighlightedFile();

    FolderBrowser m_browser;
    MessageBox &m_messages;
    QComboBox *m_drives;
    QListWidget *m_folders;
    QListWidget *m_files;
};
