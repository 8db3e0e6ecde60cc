#pragma once

#include "platform/medium.h"

#include <QList>
#include <QString>

#include <functional>

// The listing rules of a diskette's folders: folders and files each in ascending order of name,
// letter case ignored; neither hidden nor system entries; the volume label is not a file.
QList<MediumEntry> listedFolders(const QList<MediumEntry> &entries);
QList<MediumEntry> listedFiles(const QList<MediumEntry> &entries);

// The walk over a diskette: the folders of the root from the last in name order to the first,
// then the root itself. Folders inside those folders are not visited.
class DiskWalk final
{
public:
    // Lists the root. Throws MediumError.
    DiskWalk(Medium &medium, int drive);

    // The folders of the root the walk visits.
    qsizetype folderCount() const { return m_folders.size(); }

    // Calls visit with each visited folder's catalog path ("A:\GAMES\", the root "A:\") and its
    // files, in walk order. Throws MediumError.
    using Visit = std::function<void(const QString &filePath, const QList<MediumEntry> &files)>;
    void run(const Visit &visit);

private:
    Medium &m_medium;
    QString m_root;
    QList<MediumEntry> m_folders;
    QList<MediumEntry> m_rootFiles;
};
