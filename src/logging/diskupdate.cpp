/*
 * Compares what the catalog holds for a disk with what its diskette holds now, and brings the
 * disk's rows in line. prepareUpdate() only reads: it fills the two name lists and the changed
 * paths, and keeps the walk it read them by in its result. applyUpdate() can take that result and
 * hand the kept walk on, and does all its writing inside one transaction that is undone unless it
 * reaches the commit. For a report it reads the disk's stamps before and after the walk and
 * compares them by row ID. The functions between work on lists alone and touch neither catalog nor
 * diskette.
 */
#include "logging/diskupdate.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/catalogtransaction.h"
#include "catalog/disks.h"
#include "catalog/files.h"
#include "logging/diskwalk.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "logging/volumecheck.h"
#include "logging/watchedmedium.h"
#include "media/driveprobe.h"
#include "platform/countformat.h"
#include "platform/drives.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Thrown to end the fill where a list can take no more names.
struct ListFull
{};

// Tests before it adds, so a list ends with exactly capacity names. The exception leaves the
// walk's callback and the loops around it in one step, and prepareUpdate() catches it.
void append(QStringList &list, const QString &name, qsizetype capacity)
{
    if (list.size() >= capacity) {
        throw ListFull{};
    }
    list.append(name);
}

// The indexes of the names of one list that the other does not hold, counted.
QList<qsizetype> indexesNotIn(const QStringList &names, const QStringList &other)
{
    // Counts each name, since a bare name can stand in several folders. With names A, B, A and
    // other holding one A, the first A uses up the count, so the result is the indexes 1 and 2.
    QHash<QString, int> left;
    for (const QString &name : other) {
        ++left[name];
    }
    QList<qsizetype> missing;
    for (qsizetype index = 0; index < names.size(); ++index) {
        // value() gives 0 for a name the hash lacks and does not insert it; operator[] is used
        // only where the name is known to be there.
        if (left.value(names.at(index)) > 0) {
            --left[names.at(index)];
        } else {
            missing.append(index);
        }
    }
    return missing;
}

// The indexes must come from this same list, as at() takes no index outside it.
QStringList namesAt(const QStringList &names, const QList<qsizetype> &indexes)
{
    QStringList result;
    for (const qsizetype index : indexes) {
        result.append(names.at(index));
    }
    return result;
}

// The rows of one kind before and after, each row known by its ID (key), changed when same says
// so, listed by its path.
template <typename Stamp, typename Key, typename Same, typename Path>
UpdateChanges compareStamps(const QList<Stamp> &before, const QList<Stamp> &after, Key key, Same same, Path path)
{
    UpdateChanges changes;
    // Holds pointers into before, which must stay unchanged while the hash is in use.
    QHash<qint64, const Stamp *> old;
    for (const Stamp &stamp : before) {
        old.insert(key(stamp), &stamp);
    }
    for (const Stamp &stamp : after) {
        // take() removes the row it finds and gives a null pointer for an ID that was not there
        // before. What is left in the hash after this loop is therefore the rows that are gone.
        const Stamp *was = old.take(key(stamp));
        if (!was) {
            changes.added.append(path(stamp));
        } else if (!same(*was, stamp)) {
            changes.changed.append(path(stamp));
        } else {
            ++changes.unchanged;
        }
    }
    // Goes through before again rather than through the hash, whose order is arbitrary, so the
    // removed paths keep the order of the rows.
    for (const Stamp &stamp : before) {
        if (old.contains(key(stamp))) {
            changes.removed.append(path(stamp));
        }
    }
    return changes;
}

QString countsLine(const QString &caption, qsizetype added, qsizetype removed, qsizetype changed, qsizetype unchanged)
{
    // The caption brings its own trailing blank; an empty one lets the line begin with the first
    // number. Passing all the texts to one arg() call replaces the markers in one pass, so a
    // percent sign in a caption is left alone.
    return QStringLiteral("%1%2 added, %3 removed, %4 changed, %5 unchanged")
        .arg(caption, formatCount(added), formatCount(removed), formatCount(changed), formatCount(unchanged));
}

// The disk's rows as the report compares them.
struct DiskStamps
{
    QList<FileStamp> files;
    QList<ZipEntryStamp> entries;
};

DiskStamps diskStamps(const Catalog &catalog, qint64 diskId)
{
    return {fileStamps(catalog, diskId), zipEntryStampsOfDisk(catalog, diskId)};
}

// A file or entry counts as the same one only while its row keeps its ID; a row with a new ID
// shows as one added, and the old one as removed.
UpdateReport reportOf(const DiskStamps &before, const DiskStamps &after)
{
    return {compareStamps(
                before.files, after.files, [](const FileStamp &file) { return file.FileID; },
                [](const FileStamp &was, const FileStamp &now) {
                    return was.FileSize == now.FileSize && was.TimeStamp == now.TimeStamp;
                },
                [](const FileStamp &file) { return QString(file.FilePath + file.FileName); }),
            compareStamps(
                before.entries, after.entries, [](const ZipEntryStamp &entry) { return entry.ItemID; },
                [](const ZipEntryStamp &was, const ZipEntryStamp &now) {
                    return was.ItemDate == now.ItemDate && was.ItemTime == now.ItemTime &&
                           was.ItemUncompressed == now.ItemUncompressed;
                },
                [](const ZipEntryStamp &entry) {
                    // Gives paths such as "A:\GAMES\DOOM.ZIP: doom.wad". The explicit QString
                    // keeps the lambda's return type a string even where + builds a QStringBuilder
                    // expression.
                    return QString(entry.ArchivePath + QStringLiteral(": ") + entry.ItemFileName);
                })};
}

} // namespace

UpdateDifferences updateDifferences(const ConfirmListNames &names)
{
    // Added and removed hold bare names, changed holds catalog paths. A file moved to another
    // folder keeps its bare name, so it shows in none of the three.
    return {namesAt(names.updated, indexesNotIn(names.updated, names.current)),
            namesAt(names.current, indexesNotIn(names.current, names.updated)), names.changed};
}

ConfirmListMarks confirmListMarks(const ConfirmListNames &names)
{
    ConfirmListMarks marks{indexesNotIn(names.current, names.updated), indexesNotIn(names.updated, names.current), {}};
    // With current A, B, C, updated B, C, D and B changed, one name is removed and one added,
    // which leaves two in both lists: "1 added, 1 removed, 1 changed, 1 unchanged".
    const qsizetype both = names.current.size() - marks.removed.size();
    // Changed files are counted by path and the common names by bare name; the bound keeps the
    // unchanged count from going below zero.
    const qsizetype changed = qMin(both, names.changed.size());
    marks.counts = countsLine(QString(), marks.added.size(), marks.removed.size(), changed, both - changed);
    return marks;
}

QStringList updateReportLines(const UpdateReport &report, const QString &diskName)
{
    const auto counts = [](const QString &caption, const UpdateChanges &changes) {
        return countsLine(caption, changes.added.size(), changes.removed.size(), changes.changed.size(),
                          changes.unchanged);
    };
    QStringList lines{QStringLiteral("Update of \"%1\"").arg(diskName), counts(QStringLiteral("Files: "), report.files),
                      counts(QStringLiteral("Archive entries: "), report.entries)};
    // An empty list adds neither its caption nor the blank line before it, so a report without
    // changes is just the heading and the two lines of counts.
    const auto list = [&lines](const QString &caption, const QStringList &paths) {
        if (paths.isEmpty()) {
            return;
        }
        lines.append(QString());
        lines.append(caption);
        for (const QString &path : paths) {
            lines.append(QStringLiteral("  ") + path);
        }
    };
    list(QStringLiteral("Added files:"), report.files.added);
    list(QStringLiteral("Removed files:"), report.files.removed);
    list(QStringLiteral("Changed files:"), report.files.changed);
    list(QStringLiteral("Added archive entries:"), report.entries.added);
    list(QStringLiteral("Removed archive entries:"), report.entries.removed);
    list(QStringLiteral("Changed archive entries:"), report.entries.changed);
    return lines;
}

std::optional<ConfirmListNames> prepareUpdate(LoggingContext &context, qint64 diskId, qsizetype capacity)
{
    // Windows repaint before the walk blocks the user interface; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Declared outside the try block so that the names gathered so far survive a ListFull and can
    // still be returned.
    ConfirmListNames names;
    try {
        // Keyed by folder and name as written, so here a file matches its row only in the same
        // letter case.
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
        // Shared, so copies of the lists refer to the same walk. The disk's ID is kept with it
        // because applyUpdate() takes the walk only for that disk.
        auto walked = std::make_shared<WalkedDiskette>();
        walked->diskId = diskId;
        walked->drive = probed->drive;
        // The DiskWalk constructor already lists the root, so an unreadable root shows up here,
        // apart from a failure further into the walk, which comes as WalkInterrupted.
        try {
            walked->walk = std::make_unique<DiskWalk>(context.drives.medium(probed->drive), probed->drive,
                                                      walksAllLevels(context.catalog, diskId) ? WalkDepth::AllLevels
                                                                                              : WalkDepth::FirstLevel);
        } catch (const MediumError &failure) {
            ReportNoDiskette(context, unreadableRootText(probed->drive, failure.text()));
            return std::nullopt;
        }
        // Has to come before run(), which decides at its start whether to record the folders it
        // visits.
        walked->walk->keepVisits();
        // The entries it cannot read are left out here; the update's own walk names them.
        context.progress.restart();
        walked->walk->run([&](const QString &filePath, const QList<MediumEntry> &files) {
            context.progress.folderBegun(filePath);
            for (const MediumEntry &file : files) {
                context.progress.fileRead();
                append(names.updated, file.name, capacity);
                const QString path = filePath + file.name;
                const auto row = logged.constFind(path);
                // A file without a row is not a changed one; it shows only through the names of
                // the two lists.
                if (row != logged.cend() &&
                    (row->FileSize != file.size || row->TimeStamp != fileTimeStamp(file.modified))) {
                    names.changed.append(path);
                }
            }
        });
        // Reached only when the walk ran to its end. After a ListFull the pointer stays null, and
        // applyUpdate() has no kept walk to pass on.
        names.walked = std::move(walked);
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

UpdateOutcome applyUpdate(LoggingContext &context, qint64 diskId, bool getZip, bool descriptions, UpdateReport *report,
                          const ConfirmListNames *confirmed)
{
    // Borrowed from confirmed, which must keep the walk alive during the call. Without lists,
    // without a walk in them, or with a walk of another disk, this is null.
    WalkedDiskette *walked =
        confirmed && confirmed->walked && confirmed->walked->diskId == diskId ? confirmed->walked.get() : nullptr;
    try {
        // Declared inside the try block, so an exception has already undone the changes by the
        // time a handler below shows its message.
        CatalogTransaction transaction(context.catalog);
        // Refused at once when someone else updates the disk now, rather than interleaved.
        context.catalog.engine().holdDisk(context.catalog, diskId);
        // Read only for a report, and before the walk writes, as afterwards the old sizes and time
        // stamps would be gone.
        std::optional<DiskStamps> before;
        if (report) {
            before = diskStamps(context.catalog, diskId);
        }
        // As deep as the add walked, whatever the add dialog's option says now. The walk marks the
        // rows it does not find again not found.
        if (!LogDiskFiles(context, diskId,
                          {getZip, true, walksAllLevels(context.catalog, diskId), descriptions, walked})) {
            return UpdateOutcome::Undone; // the guard undoes what the walk wrote
        }
        // Only this disk's rows: whatever another disk holds is never swept.
        sweepFilesNotFound(context.catalog, diskId);
        // Probed again because the diskette may have been taken out since the walk. That does not
        // undo the update: the rows are committed, and free space, label and serial keep their old
        // values.
        const std::optional<ProbedDrive> probed = ProbeDrive(context.drives);
        if (probed) {
            setSpaceAvailable(context.catalog, diskId, probed->freeKB);
            if (const VolumeIdentity identity = identityInDrive(context.drives, probed->drive); !identity.isEmpty()) {
                setVolumeIdentity(context.catalog, diskId, identity.label, identity.serial);
            }
        }
        // Read after the sweep, so swept rows count as removed, and before the commit, so a
        // catalog failure here still undoes the whole update.
        const std::optional<UpdateReport> changes =
            before ? std::optional(reportOf(*before, diskStamps(context.catalog, diskId))) : std::nullopt;
        context.progress.checkCancelled(); // asked for from elsewhere (a signal) since the last count
        transaction.commit();
        // Filled only after the commit, so the caller's report stays untouched when the update is
        // undone.
        if (changes) {
            *report = *changes;
        }
        // Shown after the commit, so the message box does not keep the transaction open while it
        // waits for the user.
        if (!probed) {
            showNoDiskette(context.messages);
            return UpdateOutcome::SpaceNotMeasured;
        }
        return UpdateOutcome::Updated;
    } catch (const CatalogError &failure) {
        showFailure(context.messages, failure.text());
        return UpdateOutcome::Undone;
    } catch (const LoggingCancelled &) {
        showCancelled(context.messages); // the guard has undone what the walk wrote
        return UpdateOutcome::Undone;
    }
}
