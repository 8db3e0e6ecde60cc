#pragma once

#include "platform/medium.h"

// A medium that is a folder of the file system, such as the mount point of a diskette. On a FAT
// file system the hidden and system attributes come from the file system; elsewhere a name that
// starts with "." counts as hidden. Only folders and regular files are listed; an entry that
// vanishes while the folder is listed is left out, and one that cannot be looked at (a symbolic
// link that loops) is listed as unreadable. The root and the paths are in the text form of
// nameFromNative, and so are the names listed.
class FolderMedium final : public Medium
{
public:
    explicit FolderMedium(QString root);

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The file system's device and inode of the folder a link leads to.
    QByteArray folderIdentity(const QString &folder) override;

private:
    QString fullPath(const QString &path) const;

    QString m_root;
    bool m_fat = false;
};
