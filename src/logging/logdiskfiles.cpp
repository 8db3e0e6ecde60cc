#include "logging/logdiskfiles.h"

#include "archives/archivenames.h"
#include "catalog/files.h"
#include "catalog/namematch.h"
#include "catalog/searchindex.h"
#include "logging/diskwalk.h"
#include "logging/loggingcontext.h"
#include "logging/logzipentries.h"
#include "media/driveprobe.h"
#include "platform/drives.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"

#include <QCoreApplication>

namespace {

QStringList namesOf(const QList<MediumEntry> &files)
{
    QStringList names;
    for (const MediumEntry &file : files) {
        names.append(file.name);
    }
    return names;
}

} // namespace

bool LogDiskFiles(LoggingContext &context, qint64 diskId, LogOptions options)
{
    // Windows repaint before the walk blocks the user interface. User input waits: a second
    // Accept queued meanwhile must not start another add inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    qint64 ignored = 0;
    const int drive = context.drives.GetFreeDiskSpaceKB(1, ignored) == Drives::NotReady ? 2 : 1;
    // One transaction for the walk's writes, inside the caller's when it has one: the caller
    // decides what stays when the walk fails. Its new rows are indexed for the search together.
    SearchIndex::InsertBatch transaction(context.catalog);
    FileRows rows(context.catalog);
    std::optional<DiskWalk> walk;
    try {
        walk.emplace(context.drives.medium(drive), drive);
    } catch (const MediumError &failure) {
        if (options.updateInProgress) {
            // The update's confirmation window has read this diskette: now it is gone.
            showWalkInterrupted(context.messages, {driveRoot(drive), failure.text()});
        } else {
            ReportNoDiskette(context, unreadableRootText(drive, failure.text()));
        }
        return false;
    }
    // The folders as the catalog holds them, to find one listed now in another letter case.
    const QStringList catalogued = rows.folderPaths(diskId);
    const QStringList listed = walk->folderPaths();
    context.playEventSound(SoundEvent::ReadingDisk);
    context.progress.restart();
    try {
        walk->run([&](const QString &filePath, const QList<MediumEntry> &files) {
            context.progress.folderBegun(filePath);
            // One look at the rows this folder already has; then each file is found by its name.
            FileRows::Folder known =
                rows.inFolder(diskId, filePath, otherCases(filePath, catalogued, listed), namesOf(files));
            for (const MediumEntry &file : files) {
                context.progress.fileRead();
                const bool archive = isArchiveName(file.name);
                if (const std::optional<FileRows::Found> found = known.take(file.name)) {
                    rows.markFound(*found, filePath, file.name, file.modified, file.size);
                    if (options.updateInProgress && found->ZipInfo && archive) {
                        LogZipEntries(context.catalog, context.drives, context.messages, filePath, file.name,
                                      found->FileID, &context.progress);
                    }
                    continue;
                }
                const qint64 fileId = rows.insertNew(diskId, filePath, file.name, file.size, file.modified);
                if (options.getZip && archive) {
                    LogZipEntries(context.catalog, context.drives, context.messages, filePath, file.name, fileId,
                                  &context.progress);
                }
            }
        });
        rows.finish();
    } catch (const WalkInterrupted &interrupted) {
        showWalkInterrupted(context.messages, interrupted);
        return false; // the guard undoes what the walk wrote
    }
    // What was not read is not gone: an update keeps its rows, their FileIDs and notes. An entry
    // of unknown kind may be a folder whose files the catalog holds, or a file.
    for (const SkippedEntry &skipped : walk->skipped()) {
        // The folder's rows, in whatever letter case the catalog holds its path.
        const QString folderPath = skipped.filePath + skipped.name + QLatin1Char('\\');
        markFilesKept(context.catalog, diskId, folderPath);
        for (const QString &other : otherCases(folderPath, catalogued, listed)) {
            markFilesKept(context.catalog, diskId, other);
        }
        if (!skipped.folder) {
            markFilesKept(context.catalog, diskId, skipped.filePath, skipped.name);
        }
    }
    transaction.commit();
    if (!walk->skipped().isEmpty()) {
        showSkippedEntries(context.messages, walk->skipped(), options.updateInProgress);
    }
    return true;
}
