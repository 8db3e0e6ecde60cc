/*
 * Lists the mounted volumes and works out what a chooser window shows for one folder. Every move
 * passes through setFolder, which stores the cleaned path and remembers it for its drive. The
 * root, the folder lines and the files are computed from that path on each call, so they follow
 * changes on the disk.
 */
#include "platform/folderbrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

QString joined(const QString &folder, const QString &name)
{
    // Only a folder such as "/" ends in a slash; adding another would give "//etc".
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

bool lies(const QString &folder, const QString &root)
{
    // The added "/" keeps "/media/floppy2" off the volume "/media/floppy". The root "/" needs its
    // own case, as it would become "//".
    return root == QLatin1String("/") || folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

QList<MountedVolume> mountedVolumes()
{
    QList<MountedVolume> volumes;
    const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &storage : mounted) {
        const QString root = storage.rootPath();
        const QFileInfo info(root);
        // A container mounts single files (/etc/hosts) too; those are no drives. A volume that
        // cannot be reached stays in the list, so choosing it can say so.
        if (info.exists() && !info.isDir()) {
            continue;
        }
        // Of several mounts on one folder, the first listed gives the label.
        if (std::none_of(volumes.cbegin(), volumes.cend(),
                         [&root](const MountedVolume &v) { return v.rootPath == root; })) {
            volumes.append({root, storage.name()});
        }
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const MountedVolume &a, const MountedVolume &b) { return a.rootPath < b.rootPath; });
    return volumes;
}

FolderBrowser::FolderBrowser(QList<MountedVolume> drives, const QString &folder, QStringList nameFilters)
    : m_drives(std::move(drives))
    , m_nameFilters(std::move(nameFilters))
{
    // Needs m_drives filled already, since it looks up the folder's drive.
    setFolder(folder);
}

int FolderBrowser::driveOf(const QString &folder) const
{
    // Volumes mounted inside others: the deepest mount point holding the folder is its drive.
    int found = -1;
    for (int i = 0; i < m_drives.size(); ++i) {
        const QString &root = m_drives.at(i).rootPath;
        // With "/" and "/media/floppy" mounted, "/media/floppy/GAMES" lies on both, and the root
        // of 13 characters beats the one of 1.
        if (lies(folder, root) && (found < 0 || root.size() > m_drives.at(found).rootPath.size())) {
            found = i;
        }
    }
    return found;
}

QString FolderBrowser::rootOf(const QString &folder) const
{
    const int index = driveOf(folder);
    return index >= 0 ? m_drives.at(index).rootPath : QStringLiteral("/");
}

bool FolderBrowser::setDrive(int index)
{
    if (index < 0 || index >= m_drives.size()) {
        return false;
    }
    const QString root = m_drives.at(index).rootPath;
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir() || !rootInfo.isReadable()) {
        return false;
    }
    // Empty for a drive not shown yet. That, or a remembered folder that is gone by now, leads to
    // the drive's root.
    const QString last = m_driveFolders.value(index);
    setFolder(!last.isEmpty() && QFileInfo(last).isDir() ? last : root);
    return true;
}

void FolderBrowser::setFolder(const QString &folder)
{
    // Cleaning drops a trailing "/" and resolves "..", which the prefix comparison in lies()
    // relies on.
    m_folder = QDir::cleanPath(folder);
    const int index = driveOf(m_folder);
    if (index >= 0) {
        m_driveFolders.insert(index, m_folder);
    }
}

QList<FolderBrowser::FolderLine> FolderBrowser::folderLines() const
{
    const QString root = rootOf(m_folder);
    QList<FolderLine> lines{{root, root, 0, true}};
    QString path = root;
    for (const QString &name : foldersBelowRoot()) {
        path = joined(path, name);
        // The size before the append is the depth: 1 for the first folder below the root.
        lines.append({name, path, static_cast<int>(lines.size()), true});
    }
    const int depth = static_cast<int>(lines.size());
    const QStringList inside =
        QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : inside) {
        lines.append({name, joined(m_folder, name), depth, false});
    }
    return lines;
}

int FolderBrowser::folderLine() const
{
    return static_cast<int>(foldersBelowRoot().size());
}

QStringList FolderBrowser::foldersBelowRoot() const
{
    // After "/media/floppy" the rest starts with "/", after "/" it does not; skipping empty parts
    // makes both give just the names, and none at the root.
    return m_folder.mid(rootOf(m_folder).size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QStringList FolderBrowser::files() const
{
    // Without QDir::CaseSensitive the name filters ignore letter case.
    return QDir(m_folder).entryList(m_nameFilters, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString FolderBrowser::pathOf(const QString &fileName) const
{
    return joined(m_folder, fileName);
}
