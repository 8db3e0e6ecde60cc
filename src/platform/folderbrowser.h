#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A drive of the chooser windows: a mounted volume, known by the folder it is mounted on.
struct MountedVolume
{
    QString rootPath; // "/", "/media/floppy"; no trailing "/" except for "/" itself
    QString label;    // the file system's label, often empty
};

// The volumes mounted now, each once, by root path. Mounts of single files are left out.
QList<MountedVolume> mountedVolumes();

// What the drive, folder and file lists of a chooser window show: one folder on one drive, the
// folders above it and inside it, and its files. Each drive keeps the folder it last showed,
// so going back to a drive returns to that folder, as the drives of old did.
class FolderBrowser final
{
public:
    struct FolderLine
    {
        QString name;
        QString path;
        int depth = 0;     // 0 for the drive's root
        bool open = false; // the folder shown or one above it; false for the folders inside it
    };

    // nameFilters such as "*.WAV" match without regard to letter case; none lists every file.
    FolderBrowser(QList<MountedVolume> drives, const QString &folder, QStringList nameFilters = {});

    const QList<MountedVolume> &drives() const { return m_drives; }
    // Index of the drive the folder lies on, -1 when it lies on none of them.
    int drive() const { return driveOf(m_folder); }
    QString folder() const { return m_folder; }

    // Moves to the drive's current folder. False, and nothing moves, when the drive cannot be read.
    bool setDrive(int index);
    void setFolder(const QString &folder);

    // The drive's root, each folder down to the one shown, then the folders inside it by name.
    QList<FolderLine> folderLines() const;
    // The line of the folder shown within folderLines().
    int folderLine() const;
    // The names of the folder's files that match the filters, by name; hidden files are left out.
    QStringList files() const;
    // The full path of a file of the folder shown: one "/" between folder and name, also in "/".
    QString pathOf(const QString &fileName) const;

private:
    int driveOf(const QString &folder) const;
    QString rootOf(const QString &folder) const;
    // The names of the folders from the drive's root down to the folder shown.
    QStringList foldersBelowRoot() const;

    QList<MountedVolume> m_drives;
    QString m_folder;
    QStringList m_nameFilters;
    QHash<int, QString> m_driveFolders;
};
