/*
 * Checks a diskette against the catalog's rows for its disk without changing either. verifyDisk()
 * puts the rows in a hash by case-folded path, walks the diskette and takes each row out as its
 * file is met. The rows still there afterwards were not met: they are missing, or lie in something
 * the walk had to skip. Only MediumError and WalkInterrupted are caught here; other exceptions
 * pass to the caller.
 */
#include "logging/diskverify.h"

#include "catalog/catalog.h"
#include "catalog/disks.h"
#include "catalog/files.h"
#include "logging/diskwalk.h"
#include "logging/filehashing.h"
#include "logging/loggingcontext.h"
#include "media/driveprobe.h"
#include "platform/drives.h"

#include <QHash>

namespace {

// What differs between the row and the file listed now, with its sums where the row holds some;
// empty when nothing does.
QString differences(const FileRecord &row, const MediumEntry &file, const std::optional<FileSums> &sums)
{
    // Collects the parts in a fixed order: a size of 100 that is now 101, with other data, gives
    // "size 100 -> 101, CRC-32, MD5, SHA-1". The caller takes an empty result as unchanged.
    QStringList changed;
    if (row.FileSize != file.size) {
        changed.append(QStringLiteral("size %1 -> %2").arg(row.FileSize).arg(file.size));
    }
    // Both stamps pass through fileTimeStamp(), so they are compared in the same form in which
    // they are shown.
    if (fileTimeStamp(row.TimeStamp) != fileTimeStamp(file.modified)) {
        changed.append(QStringLiteral("time %1 -> %2").arg(fileTimeStamp(row.TimeStamp), fileTimeStamp(file.modified)));
    }
    if (sums) {
        const std::pair<const char *, bool> compared[] = {{"CRC-32", row.FileCRC32 != sums->crc32},
                                                          {"MD5", row.FileMD5 != sums->md5},
                                                          {"SHA-1", row.FileSHA1 != sums->sha1}};
        for (const auto &[name, differs] : compared) {
            if (differs) {
                changed.append(QLatin1String(name));
            }
        }
    }
    return changed.join(QStringLiteral(", "));
}

} // namespace

std::optional<QList<VerifiedFile>> verifyDisk(LoggingContext &context, qint64 diskId, int drive)
{
    QHash<QString, FileRecord> rows; // by folder and name, case-folded
    // Keeps the order of the rows, which the hash loses, for the results added after the walk.
    QStringList order;
    for (const FileRecord &row : context.catalog.files(diskId, FileOrder::Natural)) {
        const QString key = QString(row.FilePath + row.FileName).toCaseFolded();
        // Rows whose paths differ only in letter case share one key: it enters the order once, and
        // the later row is the one compared.
        if (!rows.contains(key)) {
            order.append(key);
        }
        rows.insert(key, row);
    }
    // An optional, so that it can be built inside the try block and still be there at the end,
    // when its skipped entries are needed.
    std::optional<DiskWalk> walk;
    try {
        walk.emplace(context.drives.medium(drive), drive,
                     walksAllLevels(context.catalog, diskId) ? WalkDepth::AllLevels : WalkDepth::FirstLevel);
    } catch (const MediumError &failure) {
        ReportNoDiskette(context, unreadableRootText(drive, failure.text()));
        return std::nullopt;
    }
    QList<VerifiedFile> result;
    try {
        walk->run([&](const QString &filePath, const QList<MediumEntry> &files) {
            context.progress.folderBegun(filePath);
            for (const MediumEntry &file : files) {
                context.progress.fileRead();
                const QString path = filePath + file.name;
                const auto row = rows.constFind(path.toCaseFolded());
                if (row == rows.cend()) {
                    result.append({VerifiedFile::New, path, {}});
                    continue;
                }
                std::optional<FileSums> sums;
                // The stored CRC-32 decides whether the data is read at all; a row without one is
                // compared by size and time stamp only.
                if (!row->FileCRC32.isEmpty()) {
                    sums = readFileContent(walk->medium(), filePath, file.name, true).sums;
                    if (!sums) {
                        result.append({VerifiedFile::Unreadable, path, QStringLiteral("its data cannot be read")});
                        // Removed here too, or the file would be reported a second time as
                        // missing.
                        rows.erase(row);
                        continue;
                    }
                }
                const QString changed = differences(*row, file, sums);
                result.append({changed.isEmpty() ? VerifiedFile::Unchanged : VerifiedFile::Changed, path, changed});
                // Comes after the last use of row, since erasing ends the iterator's validity.
                rows.erase(row);
            }
        });
    } catch (const WalkInterrupted &interrupted) {
        showWalkInterrupted(context.messages, interrupted);
        return std::nullopt;
    }
    // A row inside a folder that could not be read is not missing: it could not be looked at.
    for (const QString &key : order) {
        const auto row = rows.constFind(key);
        if (row == rows.cend()) {
            continue;
        }
        const QString path = row->FilePath + row->FileName;
        QString reason;
        for (const SkippedEntry &skipped : walk->skipped()) {
            // A skipped folder's path ends in a backslash, so "A:\GAMES\" covers the files below
            // it but not those of "A:\GAMES2\". A skipped file must match as a whole.
            if (skipped.folder ? path.startsWith(skipped.path(), Qt::CaseInsensitive)
                               : path.compare(skipped.path(), Qt::CaseInsensitive) == 0) {
                reason = skipped.reason;
            }
        }
        result.append({reason.isEmpty() ? VerifiedFile::Missing : VerifiedFile::Unreadable, path, reason});
    }
    return result;
}

QString verifiedOutcomeName(VerifiedFile::Outcome outcome)
{
    // New leaves the switch for the return below, which also gives the function a result for a
    // value outside the enumeration.
    switch (outcome) {
    case VerifiedFile::Unchanged:
        return QStringLiteral("unchanged");
    case VerifiedFile::Changed:
        return QStringLiteral("changed");
    case VerifiedFile::Unreadable:
        return QStringLiteral("unreadable");
    case VerifiedFile::Missing:
        return QStringLiteral("missing");
    case VerifiedFile::New:
        break;
    }
    return QStringLiteral("new");
}
