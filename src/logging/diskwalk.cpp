/*
 * Walks a diskette's folders and hands the files of each to a visitor. The constructor lists the
 * root; run() then goes through the folders in descending order of name, inner folders before the
 * one that holds them and the root last. What cannot be read is noted as skipped and the walk goes
 * on, unless a second look at the holding folder suggests that the diskette is gone, which throws
 * WalkInterrupted. When visits are kept, the first run that reaches its end records them, and
 * later runs replay them without reading the medium.
 */
#include "logging/diskwalk.h"

#include "platform/drives.h"
#include "platform/messagebox.h"

#include <algorithm>

namespace {

// An entry with an unreadable text counts neither as a file nor as a folder here;
// unreadableEntries() picks it up for the skipped list.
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
        // Names equal but for letter case are ordered by their exact spelling. std::sort does not
        // keep the order of equal elements, so without this the result could vary.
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

// The closing backslash marks a folder and lets callers test by prefix whether a file lies below
// it.
QString SkippedEntry::path() const
{
    const QString entry = filePath + name;
    return folder ? QString(entry + QLatin1Char('\\')) : entry;
}

DiskWalk::DiskWalk(std::unique_ptr<Medium> medium, int drive, WalkDepth depth)
    : m_medium(std::move(medium))
    , m_depth(depth)
    , m_root(driveRoot(drive))
{
    // Throws MediumError when the root cannot be listed, so a DiskWalk that exists has its root
    // entries at hand.
    m_rootEntries = m_medium->list(QString());
    // Starts with the root and its folders; a walk of all levels appends deeper ones as it reaches
    // the folders holding them.
    m_folderPaths.append(m_root);
    for (const MediumEntry &folder : listedFolders(m_rootEntries)) {
        m_folderPaths.append(m_root + folder.name + QLatin1Char('\\'));
    }
}

void DiskWalk::run(const Visit &visit)
{
    // The replay leaves the skipped entries as the recorded run noted them.
    if (m_visits) {
        for (const auto &[filePath, files] : std::as_const(*m_visits)) {
            visit(filePath, files);
        }
        return;
    }
    // Gathered in a local list and moved to the member only at the end, so a run ended by an
    // exception leaves no partial record to replay.
    QList<std::pair<QString, QList<MediumEntry>>> visits;
    const Visit keeping = [&visits, &visit](const QString &filePath, const QList<MediumEntry> &files) {
        visits.append({filePath, files});
        visit(filePath, files);
    };
    const Visit &visiting = m_keepVisits ? keeping : visit;
    // A place has two spellings: path for the medium, without a drive and with slashes, and
    // filePath for the catalog, with the drive and backslashes.
    const Place root{QString(), m_root};
    if (m_depth == WalkDepth::AllLevels) {
        // The root comes first, so a folder leading back to it is recognised. Assigning the list
        // anew also drops holders left by a run that an exception ended.
        m_holders = {{m_medium->folderIdentity(QString()), m_root}};
    }
    visitFolders(root, m_rootEntries, visiting);
    skip(m_root, unreadableEntries(m_rootEntries));
    visiting(m_root, listedFiles(m_rootEntries));
    if (m_keepVisits) {
        m_visits = std::move(visits);
    }
}

void DiskWalk::visitFolders(const Place &place, const QList<MediumEntry> &entries, const Visit &visit)
{
    const QList<MediumEntry> folders = listedFolders(entries);
    // With the folders GAMES and TOOLS in the root, the visits come as TOOLS, GAMES, then the
    // root.
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        visitFolder(place, *folder, visit);
    }
}

void DiskWalk::visitFolder(const Place &parent, const MediumEntry &folder, const Visit &visit)
{
    // For DOOM inside GAMES on drive A: this gives "GAMES/DOOM" and "A:\GAMES\DOOM\". The empty
    // path of the root gets no leading slash.
    const Place place{parent.path.isEmpty() ? folder.name : parent.path + QLatin1Char('/') + folder.name,
                      parent.filePath + folder.name + QLatin1Char('\\')};
    const bool deeper = m_depth == WalkDepth::AllLevels;
    // Needed only at all levels: a walk of the first level never goes down from here, so it cannot
    // run in a circle.
    const QByteArray identity = deeper ? m_medium->folderIdentity(place.path) : QByteArray();
    if (const QString loop = loopReason(identity); !loop.isEmpty()) {
        m_skipped.append({parent.filePath, folder.name, true, loop});
        return;
    }
    QList<MediumEntry> entries;
    try {
        entries = m_medium->list(place.path);
    } catch (const MediumError &failure) {
        // Either throws, which ends the walk, or returns, and then only this folder is skipped and
        // its visitor call left out.
        checkStillListed(parent, folder, place.filePath, failure.text());
        m_skipped.append({parent.filePath, folder.name, true, failure.text()});
        return;
    }
    if (const QList<MediumEntry> unreadable = unreadableEntries(entries); !unreadable.isEmpty()) {
        // One check stands for all the unreadable entries of this listing; the first one's reason
        // goes into the exception if the diskette is gone.
        checkStillListed(parent, folder, place.filePath, unreadable.constFirst().unreadable);
        skip(place.filePath, unreadable);
    }
    if (deeper) {
        for (const MediumEntry &inner : listedFolders(entries)) {
            m_folderPaths.append(place.filePath + inner.name + QLatin1Char('\\'));
        }
        // The list holds just the chain of folders above the current one. Removing the folder
        // again after its subfolders lets two neighbours lead to the same place without being
        // taken for a loop.
        m_holders.append({identity, place.filePath});
        visitFolders(place, entries, visit);
        m_holders.removeLast();
    }
    visit(place.filePath, listedFiles(entries));
}

QString DiskWalk::loopReason(const QByteArray &identity) const
{
    // An empty identity cannot be compared, so such a folder is entered without this check.
    if (identity.isEmpty()) {
        return {};
    }
    for (const auto &[holder, filePath] : m_holders) {
        if (holder == identity) {
            return QStringLiteral("Leads back to %1, which holds it").arg(filePath);
        }
    }
    return {};
}

void DiskWalk::skip(const QString &filePath, const QList<MediumEntry> &unreadable)
{
    for (const MediumEntry &entry : unreadable) {
        m_skipped.append({filePath, entry.name, false, entry.unreadable});
    }
}

void DiskWalk::checkStillListed(const Place &parent, const MediumEntry &folder, const QString &filePath,
                                const QString &reason)
{
    // A folder that fails while the folder holding it still lists it is unreadable on its own; a
    // holder that no longer lists, or lists without that folder, is a diskette taken out or
    // changed meanwhile.
    QList<MediumEntry> listing;
    // Lists the holder anew, since the entries already in hand would still show a folder that has
    // gone. A second failure here counts as the diskette being gone, but the first reason is the
    // one passed on.
    try {
        listing = listedFolders(m_medium->list(parent.path));
    } catch (const MediumError &) {
        throw WalkInterrupted{filePath, reason};
    }
    if (std::none_of(listing.cbegin(), listing.cend(),
                     [&folder](const MediumEntry &entry) { return entry.name == folder.name; })) {
        throw WalkInterrupted{filePath, reason};
    }
}

void showSkippedEntries(MessageBox &messages, const QList<SkippedEntry> &skipped, bool update)
{
    constexpr qsizetype maxLines = 15; // a box that still fits on the screen
    QStringList lines;
    // first() must not be asked for more than the list holds, hence the minimum. With 18 entries,
    // 15 are named and the last line reads "and 3 more".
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
    // Both texts go into one arg() call, so a percent sign followed by a digit in a path or reason
    // is not taken for a marker.
    const QString text = QStringLiteral("The diskette could no longer be read while %1 was being read:\n%2\n\n"
                                        "Nothing was changed in the catalog.")
                             .arg(interrupted.filePath, interrupted.reason);
    messages.show(text, MessageBox::Exclamation, programTitle());
}
