#include "logdiskfiles.h"

#include "diskwalk.h"
#include "drives.h"
#include "eventsounds.h"
#include "filerows.h"
#include "loggingcontext.h"
#include "logzipentries.h"
#include "messagebox.h"

#include <QCoreApplication>

bool LogDiskFiles(LoggingContext &context, qint64 diskId, LogOptions options)
{
    // Windows repaint before the walk blocks the user interface.
    QCoreApplication::processEvents();

    qint64 unused = 0;
    const int drive = context.drives.GetFreeDiskSpaceKB(1, unused) == Drives::NotReady ? 2 : 1;
    FileRows rows(context.catalog);
    try {
        const std::unique_ptr<Medium> medium = context.drives.medium(drive);
        DiskWalk walk(*medium, drive);
        context.playEventSound(SoundEvent::ReadingDisk);
        walk.run([&](const QString &filePath, const QList<MediumEntry> &files) {
            for (const MediumEntry &file : files) {
                const bool archive = isArchiveName(file.name);
                if (const std::optional<FileRows::Found> found = rows.find(diskId, filePath, file.name)) {
                    rows.markFound(found->FileID, file.modified, file.size);
                    if (options.updateInProgress && found->ZipInfo && archive) {
                        LogZipEntries(context.catalog, context.drives, context.messages, filePath, file.name,
                                      found->FileID);
                    }
                    continue;
                }
                FileRecord row;
                row.ID = diskId;
                row.FileName = file.name;
                row.FilePath = filePath;
                row.FileSize = file.size;
                row.TimeStamp = file.modified;
                row.FoundOnUpdate = true;
                const qint64 fileId = rows.insert(row);
                if (options.getZip && archive) {
                    LogZipEntries(context.catalog, context.drives, context.messages, filePath, file.name, fileId);
                }
            }
        });
    } catch (const MediumError &failure) {
        context.messages.show(failure.text(), MessageBox::OkOnly, QStringLiteral("Voldex"));
        return false;
    }
    return true;
}
