#pragma once

#include <QStringList>

#include <optional>

struct LoggingContext;
struct LogOptions;

// What the update's confirmation window lists: the names the catalog holds for the disk, in the
// order they were logged, and the names on the diskette now, in the order the walk meets them.
// Bare names, so a name found in two folders is listed twice.
struct ConfirmListNames
{
    QStringList current;
    QStringList updated;
};

// How many names one list of the confirmation window takes: as many as a 16-bit index reaches,
// far more than a diskette holds.
constexpr qsizetype confirmListCapacity = 32767;

// The confirmation window's two lists; nothing is written. With no diskette in either drive,
// ReportNoDiskette and an empty second list; at a list that can take no more names, "You've
// filled the listbox. Search being abandoned..." and the lists as far as they got. Entries of
// the diskette that cannot be read are left out of the second list. Nothing, after saying why,
// when the diskette's root cannot be read ("No diskette in drives!" and the reason), the diskette
// is taken out meanwhile, or the catalog cannot be read: the update then ends.
std::optional<ConfirmListNames> FillConfirmLists(LoggingContext &context, qint64 diskId,
                                                 qsizetype capacity = confirmListCapacity);

enum class UpdateOutcome {
    // The rows are in line with the diskette and the free space is measured again.
    Updated,
    // The rows are in line, but no diskette answered afterwards: "No diskette in drives!" was
    // shown and SpaceAvailable keeps its old value.
    SpaceNotMeasured,
    // The diskette could no longer be read or the engine failed, and that was shown; the catalog
    // is as it was before.
    Undone,
};

// Reads the disk's diskette again into the disk's Files rows: every row is marked not found, the
// walk (LogDiskFiles with these options) marks or adds the files it finds, the rows not found
// again are removed, and SpaceAvailable takes the free space measured then. All of it is one
// transaction: a walk that stops early leaves every row, note and flag as it was. The rows of
// entries the walk skipped as unreadable count as found and stay as they are.
UpdateOutcome updateDiskFiles(LoggingContext &context, qint64 diskId, LogOptions options);
