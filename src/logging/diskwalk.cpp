#include "logging/diskwalk.h"

#include "platform/drives.h"
#include "platform/messagebox.h"

#include <algorithm>

namespace {

bool listed(const MediumEntry &entry)
{
    return !entry.hidden && !entry.system && !entry.volumeLabel && entry.unreadable.isEmpty();
}

// The entries that pass, in ascending order of name, letter case ignored.
QList<MediumEntry> inOrder(const QList<MediumEntry> &entries, const std::function<bool(const MediumEntry &)> &passes)
{
    QList<MediumEntry> result;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(result), passes);
    std::sort(result.begin(), result.end(), [](const MediumEntry &left, const MediumEntry &right) {
        const int order = left.name.compare(right.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : left.name < right.name;
    });
    return result;
}

QList<MediumEntry> listedInOrder(const QList<MediumEntry> &entries, bool folders)
{
    return inOrder(entries, [folders](const MediumEntry &entry) { return entry.folder == folders && listed(entry); });
}

QList<MediumEntry> unreadableEntries(const QList<MediumEntry> &entries)
{
    // A hidden entry would not be visited anyway.
    return inOrder(entries, [](const MediumEntry &entry) { return !entry.unreadable.isEmpty() && !entry.hidden; });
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

QString SkippedEntry::path() const
{
    const QString entry = filePath + name;
    return folder ? QString(entry + QLatin1Char('\\')) : entry;
}

DiskWalk::DiskWalk(std::unique_ptr<Medium> medium, int drive)
    : m_medium(std::move(medium))
    , m_root(driveRoot(drive))
{
    m_rootEntries = m_medium->list(QString());
    m_folders = listedFolders(m_rootEntries);
}

void DiskWalk::run(const Visit &visit)
{
    for (auto folder = m_folders.crbegin(); folder != m_folders.crend(); ++folder) {
        const QString filePath = m_root + folder->name + QLatin1Char('\\');
        QList<MediumEntry> entries;
        try {
            entries = m_medium->list(folder->name);
        } catch (const MediumError &failure) {
            checkStillListed(*folder, filePath, failure.text());
            m_skipped.append({m_root, folder->name, true, failure.text()});
            continue;
        }
        if (const QList<MediumEntry> unreadable = unreadableEntries(entries); !unreadable.isEmpty()) {
            checkStillListed(*folder, filePath, unreadable.constFirst().unreadable);
            skip(filePath, unreadable);
        }
        visit(filePath, listedFiles(entries));
    }
    skip(m_root, unreadableEntries(m_rootEntries));
    visit(m_root, listedFiles(m_rootEntries));
}

void DiskWalk::skip(const QString &filePath, const QList<MediumEntry> &unreadable)
{
    for (const MediumEntry &entry : unreadable) {
        m_skipped.append({filePath, entry.name, false, entry.unreadable});
    }
}

void DiskWalk::checkStillListed(const MediumEntry &folder, const QString &filePath, const QString &reason)
{
    // A folder that fails while the root still lists it is unreadable on its own; a root that no
    // longer lists, or lists without that folder, is a diskette taken out or changed meanwhile.
    QList<MediumEntry> root;
    try {
        root = listedFolders(m_medium->list(QString()));
    } catch (const MediumError &) {
        throw WalkInterrupted{filePath, reason};
    }
    if (std::none_of(root.cbegin(), root.cend(),
                     [&folder](const MediumEntry &entry) { return entry.name == folder.name; })) {
        throw WalkInterrupted{filePath, reason};
    }
}

void showSkippedEntries(MessageBox &messages, const QList<SkippedEntry> &skipped, bool update)
{
    constexpr qsizetype maxLines = 15; // a box that still fits on the screen
    QStringList lines;
    for (const SkippedEntry &entry : skipped.first(std::min(skipped.size(), maxLines))) {
        lines.append(entry.path() + QStringLiteral(": ") + entry.reason);
    }
    if (skipped.size() > maxLines) {
        lines.append(QStringLiteral("and %1 more").arg(skipped.size() - maxLines));
    }
    const QString after = update ? QStringLiteral("Everything else was read again. What the catalog holds of the "
                                                  "skipped entries is kept as it was.")
                                 : QStringLiteral("Everything else was recorded.");
    messages.show(QStringLiteral("These entries of the diskette could not be read and were skipped:\n\n") +
                      lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + after,
                  MessageBox::Exclamation, programTitle());
}

void showWalkInterrupted(MessageBox &messages, const WalkInterrupted &interrupted)
{
    const QString text = QStringLiteral("The diskette could no longer be read while %1 was being read:\n%2\n\n"
                                        "Nothing was changed in the catalog.")
                             .arg(interrupted.filePath, interrupted.reason);
    messages.show(text, MessageBox::Exclamation, programTitle());
}

QStringList DiskWalk::folderPaths() const
{
    QStringList paths{m_root};
    for (const MediumEntry &folder : m_folders) {
        paths.append(m_root + folder.name + QLatin1Char('\\'));
    }
    return paths;
}
