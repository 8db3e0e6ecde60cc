#include "logging/logdiskfiles.h"

#include "archives/archivenames.h"
#include "catalog/disks.h"
#include "catalog/files.h"
#include "catalog/namematch.h"
#include "catalog/searchindex.h"
#include "logging/diskdescriptions.h"
#include "logging/diskwalk.h"
#include "logging/filehashing.h"
#include "logging/loggingcontext.h"
#include "logging/logzipentries.h"
#include "logging/watchedmedium.h"
#include "media/driveprobe.h"
#include "platform/drives.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

QStringList namesOf(const QList<MediumEntry> &files)
{
    QStringList names;
    for (const MediumEntry &file : files) {
        names.append(file.name);
    }
    return names;
}

// The catalogued folders by case-folded path: the ones a folder listed now may be in another
// letter case are found without a pass over every catalogued folder for each folder walked (a walk
// of every level may meet thousands).
class CataloguedFolders final
{
public:
    explicit CataloguedFolders(const QStringList &paths)
    {
        for (const QString &path : paths) {
            m_byFolded[path.toCaseFolded()].append(path);
        }
    }

    // otherCases' folders of the path.
    QStringList otherCases(const QString &path, const QStringList &listed) const
    {
        return ::otherCases(path, m_byFolded.value(path.toCaseFolded()), listed);
    }

private:
    QHash<QString, QStringList> m_byFolded;
};

// The catalogued folders whose rows a skipped folder holds: itself and every folder inside it, in
// whatever letter case the catalog holds them, unless another folder of the medium is listed under
// that case (on a medium that tells case apart).
QStringList foldersInside(const QString &folderPath, const QStringList &catalogued, const QStringList &listed)
{
    const QString folded = folderPath.toCaseFolded();
    QStringList folders;
    for (const QString &path : catalogued) {
        const QString holder = path.first(std::min(path.size(), folderPath.size()));
        if (holder == folderPath || (holder.toCaseFolded() == folded && !listed.contains(holder))) {
            folders.append(path);
        }
    }
    return folders;
}

} // namespace

WalkedDiskette::WalkedDiskette() = default;
WalkedDiskette::~WalkedDiskette() = default;

bool LogDiskFiles(LoggingContext &context, qint64 diskId, LogOptions options)
{
    // Windows repaint before the walk blocks the user interface. User input waits: a second
    // Accept queued meanwhile must not start another add inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    qint64 ignored = 0;
    const int drive = options.walked                                                      ? options.walked->drive
                      : context.drives.GetFreeDiskSpaceKB(1, ignored) == Drives::NotReady ? 2
                                                                                          : 1;
    // One transaction for the walk's writes, inside the caller's when it has one: the caller
    // decides what stays when the walk fails. Its new rows are indexed for the search together.
    SearchIndex::InsertBatch transaction(context.catalog, SearchIndex::InsertBatch::Start::AtFirstRow);
    FileRows rows(context.catalog);
    std::unique_ptr<DiskWalk> ownWalk;
    DiskWalk *walk = nullptr;
    try {
        auto medium = std::make_unique<WatchedMedium>(context.drives.medium(drive), context.progress);
        if (options.walked) {
            // The folders are not listed again, but the diskette must still be there: its root
            // answers, and its archives and notes are read from it.
            medium->list(QString());
            walk = options.walked->walk.get();
            walk->readFrom(std::move(medium));
        } else {
            ownWalk = std::make_unique<DiskWalk>(std::move(medium), drive,
                                                 options.allLevels ? WalkDepth::AllLevels : WalkDepth::FirstLevel);
            walk = ownWalk.get();
        }
    } catch (const MediumError &failure) {
        if (options.updateInProgress) {
            // The update's confirmation window has read this diskette: now it is gone.
            showWalkInterrupted(context.messages, {driveRoot(drive), failure.text()});
        } else {
            ReportNoDiskette(context, unreadableRootText(drive, failure.text()));
        }
        return false;
    }
    // The diskette opened again for a kept walk is let go with this walk, as a walk's own medium is.
    struct LetGo
    {
        DiskWalk *kept;
        ~LetGo()
        {
            if (kept) {
                kept->readFrom(nullptr);
            }
        }
    } letGo{options.walked ? walk : nullptr};
    // The folders as the catalog holds them, to find one listed now in another letter case.
    if (options.updateInProgress) {
        rows.readMarks(diskId);
    }
    const QStringList catalogued = rows.folderPaths(diskId);
    const CataloguedFolders cataloguedFolders(catalogued);
    // The folders listed so far: a walk of every level lists the deeper ones as it reaches them.
    const QStringList &listed = walk->folderPaths();
    context.playEventSound(SoundEvent::ReadingDisk);
    context.progress.restart();
    DiskDescriptions descriptions(context.catalog, walk->medium(), diskId, options.descriptions);
    // With the descriptions, an archive's listing hands over the FILE_ID.DIZ it meets, which is
    // then not looked for in a second pass over the archive.
    const EntryToKeep archiveDiz = archiveDizEntry();
    WalkZipLogger zipLogger(context.catalog, context.messages, context.progress,
                            options.descriptions ? &archiveDiz : nullptr);
    WalkHashing hashing(context.catalog, walk->medium(), context.hashFiles, context.typeFiles);
    // Only a dump tells of its quality and of bad sectors: the disk's row records what the medium
    // says (nothing for any other, which an update of a disk once read from a dump records too),
    // and the walk of any other medium writes no file's count.
    const DumpQuality quality = walk->medium().dumpQuality();
    const bool dump = !quality.isEmpty();
    setDumpQuality(context.catalog, diskId, quality);
    try {
        walk->run([&](const QString &filePath, const QList<MediumEntry> &files) {
            context.progress.folderBegun(filePath);
            descriptions.folderBegun(filePath, files);
            // One look at the rows this folder already has; then each file is found by its name.
            FileRows::Folder known =
                rows.inFolder(diskId, filePath, cataloguedFolders.otherCases(filePath, listed), namesOf(files));
            // The files a run at a time: the rows of a run's new files are added together.
            for (qsizetype first = 0; first < files.size(); first += rows.rowsAtOnce()) {
                const qsizetype end = std::min(files.size(), first + rows.rowsAtOnce());
                QList<std::optional<FileRows::Found>> found;
                QList<const MediumEntry *> added;
                for (qsizetype at = first; at < end; ++at) {
                    found.append(known.take(files.at(at).name));
                    if (!found.constLast()) {
                        added.append(&files.at(at));
                    }
                }
                if (!added.isEmpty()) {
                    transaction.rowsComing();
                }
                const QList<qint64> addedIds = rows.insertNew(diskId, filePath, added);
                qsizetype nextAdded = 0;
                for (qsizetype at = first; at < end; ++at) {
                    const MediumEntry &file = files.at(at);
                    context.progress.fileRead();
                    const bool archive = isArchiveName(file.name);
                    if (const std::optional<FileRows::Found> &row = found.at(at - first)) {
                        rows.markFound(*row, filePath, file.name, file.modified, file.size);
                        if (dump) {
                            setBadSectors(context.catalog, row->FileID, file.badSectors);
                        }
                        hashing.fileFoundAgain(row->FileID, filePath, file,
                                               row->FileSize != file.size ||
                                                   row->TimeStamp != fileTimeStamp(file.modified));
                        const bool listed = options.updateInProgress && row->ZipInfo && archive;
                        if (listed) {
                            transaction.rowsComing();
                            zipLogger.log(walk->medium(), filePath, file.name, row->FileID, ArchiveRow::Recorded);
                        }
                        descriptions.fileLogged(row->FileID, file.name, false, archive,
                                                listed ? zipLogger.kept() : std::nullopt);
                        continue;
                    }
                    const qint64 fileId = addedIds.at(nextAdded++); // its row holds its bad sectors
                    hashing.fileAdded(fileId, filePath, file);
                    const bool listed = options.getZip && archive;
                    if (listed) {
                        transaction.rowsComing();
                        rows.writeNew(); // the archive's row takes its ZipInfo flag
                        zipLogger.log(walk->medium(), filePath, file.name, fileId, ArchiveRow::New);
                    }
                    descriptions.fileLogged(fileId, file.name, true, archive, listed ? zipLogger.kept() : std::nullopt);
                }
            }
        });
        zipLogger.finish();
        rows.finish();
        hashing.finish();
    } catch (const WalkInterrupted &interrupted) {
        showWalkInterrupted(context.messages, interrupted);
        return false; // the guard undoes what the walk wrote
    }
    // What was not read is not gone: an update keeps its rows, their FileIDs and notes. An entry
    // of unknown kind may be a folder whose files the catalog holds, or a file.
    for (const SkippedEntry &skipped : walk->skipped()) {
        // The rows of the folder and of the folders inside it.
        const QString folderPath = skipped.filePath + skipped.name + QLatin1Char('\\');
        for (const QString &folder : foldersInside(folderPath, catalogued, listed)) {
            markFilesKept(context.catalog, diskId, folder);
        }
        if (!skipped.folder) {
            markFilesKept(context.catalog, diskId, skipped.filePath, skipped.name);
        }
    }
    // A cancel that made a read fail, which its reader took for a file that gives nothing (a
    // FILE_ID.DIZ not found), still undoes the walk.
    context.progress.checkCancelled();
    transaction.commit();
    // The notes of new rows are written once the batch has indexed them, so that the index's
    // upkeep of a changed note finds the row's text there (in the caller's transaction).
    descriptions.finish();
    if (!walk->skipped().isEmpty()) {
        showSkippedEntries(context.messages, walk->skipped(), options.updateInProgress);
    }
    return true;
}
