/*
 * Logs a diskette as one all-or-nothing step. The drive is probed and its format identified before
 * a transaction is opened, so those early returns have nothing to undo; from then on, leaving
 * without the commit drops the disk's row and its files together.
 */
#include "logging/adddiskflow.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/catalogtransaction.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "logging/volumecheck.h"
#include "media/driveprobe.h"
#include "platform/messagebox.h"

std::optional<AddedDisk> addDiskToCatalog(LoggingContext &context, const QString &diskName, bool getZip, bool allLevels,
                                          bool descriptions)
{
    const std::optional<ProbedDrive> probed = ProbeDrive(context.drives);
    if (!probed) {
        ReportNoDiskette(context);
        return std::nullopt;
    }
    const std::optional<DiskFormat> format = IdentifyDiskFormat(context.drives, context.messages, probed->drive);
    if (!format) {
        return std::nullopt;
    }
    try {
        // Lives inside the try, so an exception destroys it, and with it the uncommitted rows,
        // before a handler below puts up its message.
        CatalogTransaction transaction(context.catalog);
        DiskRecord disk;
        disk.DiskName = diskName;
        disk.Format = format->Format;
        disk.Capacity = format->Capacity;
        disk.SpaceAvailable = format->freeKB;
        disk.AllLevels = allLevels;
        const VolumeIdentity identity = identityInDrive(context.drives, probed->drive);
        disk.VolumeLabel = identity.label;
        disk.VolumeSerial = identity.serial;
        // The row goes in before the walk because the files are logged under its ID.
        const qint64 diskId = context.catalog.addDisk(disk);
        if (!LogDiskFiles(context, diskId, {getZip, false, allLevels, descriptions})) {
            return std::nullopt; // the guard undoes the disk's row
        }
        // Throws LoggingCancelled into the handler below; this is the last point where a cancel
        // still leaves the catalog unchanged.
        context.progress.checkCancelled(); // asked for from elsewhere (a signal) since the last count
        transaction.commit();
        return AddedDisk{diskId};
    } catch (const CatalogError &failure) {
        showFailure(context.messages, failure.text());
        return std::nullopt;
    } catch (const LoggingCancelled &) {
        showCancelled(context.messages); // the guard has undone the disk's row
        return std::nullopt;
    }
}
