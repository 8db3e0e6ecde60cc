#include "logging/diskupdate.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/catalogtransaction.h"
#include "catalog/disks.h"
#include "catalog/files.h"
#include "logging/diskwalk.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "media/driveprobe.h"
#include "platform/drives.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Thrown to end the fill where a list can take no more names.
struct ListFull
{};

void append(QStringList &list, const QString &name, qsizetype capacity)
{
    if (list.size() >= capacity) {
        throw ListFull{};
    }
    list.append(name);
}

// The names of one list that the other does not hold, counted.
QStringList namesNotIn(const QStringList &names, const QStringList &other)
{
    QHash<QString, int> left;
    for (const QString &name : other) {
        ++left[name];
    }
    QStringList missing;
    for (const QString &name : names) {
        if (left.value(name) > 0) {
            --left[name];
        } else {
            missing.append(name);
        }
    }
    return missing;
}

} // namespace

UpdateDifferences updateDifferences(const ConfirmListNames &names)
{
    return {namesNotIn(names.updated, names.current), namesNotIn(names.current, names.updated), names.changed};
}

std::optional<ConfirmListNames> prepareUpdate(LoggingContext &context, qint64 diskId, qsizetype capacity)
{
    // Windows repaint before the walk blocks the user interface; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ConfirmListNames names;
    try {
        QHash<QString, FileStamp> logged;
        for (const FileStamp &file : fileStamps(context.catalog, diskId)) {
            append(names.current, file.FileName, capacity);
            logged.insert(QString(file.FilePath + file.FileName), file);
        }
        const std::optional<ProbedDrive> probed = ProbeDrive(context.drives);
        if (!probed) {
            ReportNoDiskette(context);
            return names;
        }
        std::optional<DiskWalk> walk;
        try {
            walk.emplace(context.drives.medium(probed->drive), probed->drive);
        } catch (const MediumError &failure) {
            ReportNoDiskette(context, unreadableRootText(probed->drive, failure.text()));
            return std::nullopt;
        }
        // The entries it cannot read are left out here; the update's own walk names them.
        context.progress.restart();
        walk->run([&](const QString &filePath, const QList<MediumEntry> &files) {
            context.progress.folderBegun(filePath);
            for (const MediumEntry &file : files) {
                context.progress.fileRead();
                append(names.updated, file.name, capacity);
                const QString path = filePath + file.name;
                const auto row = logged.constFind(path);
                if (row != logged.cend() &&
                    (row->FileSize != file.size || row->TimeStamp != fileTimeStamp(file.modified))) {
                    names.changed.append(path);
                }
            }
        });
    } catch (const ListFull &) {
        context.messages.show(QStringLiteral("You've filled the listbox. Search being abandoned..."),
                              MessageBox::OkOnly, programTitle());
    } catch (const WalkInterrupted &interrupted) {
        showWalkInterrupted(context.messages, interrupted);
        return std::nullopt;
    } catch (const CatalogError &failure) {
        showFailure(context.messages, failure.text());
        return std::nullopt;
    } catch (const LoggingCancelled &) {
        showCancelled(context.messages);
        return std::nullopt;
    }
    return names;
}

UpdateOutcome applyUpdate(LoggingContext &context, qint64 diskId, bool getZip)
{
    try {
        CatalogTransaction transaction(context.catalog);
        // Refused at once when someone else updates the disk now, rather than interleaved.
        context.catalog.engine().holdDisk(context.catalog, diskId);
        markFilesNotFound(context.catalog, diskId);
        if (!LogDiskFiles(context, diskId, {getZip, true})) {
            return UpdateOutcome::Undone; // the guard undoes the mark and what the walk wrote
        }
        // Only this disk's rows: whatever another disk holds is never swept.
        sweepFilesNotFound(context.catalog, diskId);
        const std::optional<ProbedDrive> probed = ProbeDrive(context.drives);
        if (probed) {
            setSpaceAvailable(context.catalog, diskId, probed->freeKB);
        }
        transaction.commit();
        if (!probed) {
            showNoDiskette(context.messages);
            return UpdateOutcome::SpaceNotMeasured;
        }
        return UpdateOutcome::Updated;
    } catch (const CatalogError &failure) {
        showFailure(context.messages, failure.text());
        return UpdateOutcome::Undone;
    } catch (const LoggingCancelled &) {
        showCancelled(context.messages); // the guard has undone the mark and what the walk wrote
        return UpdateOutcome::Undone;
    }
}
