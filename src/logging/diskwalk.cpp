#include "logging/diskwalk.h"

#include "platform/drives.h"

#include <algorithm>

namespace {

bool listed(const MediumEntry &entry)
{
    return !entry.hidden && !entry.system && !entry.volumeLabel;
}

QList<MediumEntry> listedInOrder(const QList<MediumEntry> &entries, bool folders)
{
    QList<MediumEntry> result;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(result),
                 [folders](const MediumEntry &entry) { return entry.folder == folders && listed(entry); });
    std::sort(result.begin(), result.end(), [](const MediumEntry &left, const MediumEntry &right) {
        const int order = left.name.compare(right.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : left.name < right.name;
    });
    return result;
}

} // namespace

QList<MediumEntry> listedFolders(const QList<MediumEntry> &entries)
{
    return listedInOrder(entries, true);
}

QList<MediumEntry> listedFiles(const QList<MediumEntry> &entries)
{
    return listedInOrder(entries, false);
}

DiskWalk::DiskWalk(Medium &medium, int drive)
    : m_medium(medium)
    , m_root(driveRoot(drive))
{
    const QList<MediumEntry> root = m_medium.list(QString());
    m_folders = listedFolders(root);
    m_rootFiles = listedFiles(root);
}

void DiskWalk::run(const Visit &visit)
{
    for (auto folder = m_folders.crbegin(); folder != m_folders.crend(); ++folder) {
        visit(m_root + folder->name + QLatin1Char('\\'), listedFiles(m_medium.list(folder->name)));
    }
    visit(m_root, m_rootFiles);
}
