#pragma once

#include "platform/medium.h"

// A medium that is a folder of the file system, such as the mount point of a diskette. On a FAT
// file system the hidden and system attributes come from the file system; elsewhere a name that
// starts with "." counts as hidden. Only folders and regular files are listed; an entry that
// vanishes while the folder is listed is left out.
class FolderMedium final : public Medium
{
public:
    explicit FolderMedium(QString root);

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;

private:
    QString nativePath(const QString &path) const;

    QString m_root;
    bool m_fat = false;
};
