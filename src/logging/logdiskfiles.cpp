#include "logging/logdiskfiles.h"

#include "archives/archivenames.h"
#include "catalog/catalogtransaction.h"
#include "catalog/files.h"
#include "logging/diskwalk.h"
#include "logging/loggingcontext.h"
#include "logging/logzipentries.h"
#include "platform/drives.h"
#include "platform/eventsounds.h"
#include "platform/messagebox.h"

#include <QCoreApplication>

bool LogDiskFiles(LoggingContext &context, qint64 diskId, LogOptions options)
{
    // Windows repaint before the walk blocks the user interface. User input waits: a second
    // Accept queued meanwhile must not start another add inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    qint64 ignored = 0;
    const int drive = context.drives.GetFreeDiskSpaceKB(1, ignored) == Drives::NotReady ? 2 : 1;
    // One transaction for the walk's writes, inside the caller's when it has one: the caller
    // decides what stays when the walk fails.
    CatalogTransaction transaction(context.catalog);
    FileRows rows(context.catalog);
    bool complete = true;
    try {
        const std::unique_ptr<Medium> medium = context.drives.medium(drive);
        DiskWalk walk(*medium, drive);
        context.playEventSound(SoundEvent::ReadingDisk);
        walk.run([&](const QString &filePath, const QList<MediumEntry> &files) {
            // One look at the rows this folder already has; then each file is found by its name.
            const QHash<QString, FileRows::Found> known = rows.inFolder(diskId, filePath);
            for (const MediumEntry &file : files) {
                const bool archive = isArchiveName(file.name);
                const auto found = known.constFind(file.name);
                if (found != known.cend()) {
                    rows.markFound(found->FileID, file.modified, file.size);
                    if (options.updateInProgress && found->ZipInfo && archive) {
                        LogZipEntries(context.catalog, context.drives, context.messages, filePath, file.name,
                                      found->FileID);
                    }
                    continue;
                }
                const qint64 fileId = rows.insertNew(diskId, filePath, file.name, file.size, file.modified);
                if (options.getZip && archive) {
                    LogZipEntries(context.catalog, context.drives, context.messages, filePath, file.name, fileId);
                }
            }
        });
    } catch (const MediumError &failure) {
        context.messages.show(failure.text(), MessageBox::OkOnly, QStringLiteral("Voldex"));
        complete = false;
    }
    transaction.commit();
    return complete;
}
