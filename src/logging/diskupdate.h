#pragma once

#include <QStringList>

#include <memory>
#include <optional>

struct LoggingContext;
struct WalkedDiskette;

// What the update's confirmation window lists: the names the catalog holds for the disk, in the
// order they were logged, and the names on the diskette now, in the order the walk meets them (as
// deep as the add walked the disk). Bare names, so a name found in two folders is listed twice.
// Beside them, the catalog paths ("A:\GAMES\DOOM.ZIP") of the diskette's files whose row, in the
// same folder under the same name, has another size or time stamp: the rows the update rewrites.
struct ConfirmListNames
{
    QStringList current;
    QStringList updated;
    QStringList changed;
    // The walk the lists were read by, which applyUpdate() walks again instead of the diskette;
    // none when the lists stopped early.
    std::shared_ptr<WalkedDiskette> walked;
};

// What an update changes, as the command line prints it before asking: the names the diskette
// holds and the catalog does not, those the catalog holds and the diskette does not (counted: a
// name twice on one side and once on the other is one difference), and the changed files.
struct UpdateDifferences
{
    QStringList added;
    QStringList removed;
    QStringList changed;
};

UpdateDifferences updateDifferences(const ConfirmListNames &names);

// What the confirmation window marks in its lists: the indexes of the names of the first list the
// second does not hold (removed), and of the second the first does not hold (added), counted as
// updateDifferences counts them; and the line above the lists ("1 added, 1 removed, 2 changed,
// 19,996 unchanged"), where a changed file is one of the names both lists hold.
struct ConfirmListMarks
{
    QList<qsizetype> removed;
    QList<qsizetype> added;
    QString counts;
};

ConfirmListMarks confirmListMarks(const ConfirmListNames &names);

// How many names one list of the confirmation window takes: as many as a 16-bit index reaches,
// far more than a diskette holds.
constexpr qsizetype confirmListCapacity = 32767;

// The first step of the update: the confirmation window's two lists; nothing is written. With no diskette in either
// drive, ReportNoDiskette and an empty second list; at a list that can take no more names, "You've filled the listbox.
// Search being abandoned..." and the lists as far as they got. Entries of the diskette that cannot be read are left out
// of the second list. Nothing, after saying why, when the diskette's root cannot be read ("No diskette in drives!" and
// the reason), the diskette is taken out meanwhile, the catalog cannot be read, or the user cancels through the
// context's progress: the update then ends.
std::optional<ConfirmListNames> prepareUpdate(LoggingContext &context, qint64 diskId,
                                              qsizetype capacity = confirmListCapacity);

// What an update changed, as the report after it shows it: the catalog paths of the files added,
// removed and changed (another size or time stamp), and the archive entries added, removed and
// changed (another date, time or size; "A:\GAMES\DOOM.ZIP: doom.wad"), with what stayed as it
// was. The entries of an archive the update removed count as removed, those of an archive logged
// now as added.
struct UpdateChanges
{
    QStringList added;
    QStringList removed;
    QStringList changed;
    qsizetype unchanged = 0;
};
struct UpdateReport
{
    UpdateChanges files;
    UpdateChanges entries;
};

enum class UpdateOutcome {
    // The rows are in line with the diskette and the free space is measured again.
    Updated,
    // The rows are in line, but no diskette answered afterwards: "No diskette in drives!" was
    // shown and SpaceAvailable keeps its old value.
    SpaceNotMeasured,
    // The diskette could no longer be read, the engine failed or the user cancelled, and that was
    // shown; the catalog is as it was before.
    Undone,
};

// The second step, once the user accepted the lists: reads the disk's diskette again into the
// disk's Files rows. The walk (LogDiskFiles as an update, reading the new archives with getZip, as
// deep as the disk's AllLevels says the add walked) marks or adds the files it finds and marks the
// other rows not found, the rows not found again are removed, SpaceAvailable takes the free space
// measured then and the volume label and serial what the medium says of itself then (they stay as
// they were when it says nothing). All of it is one transaction: a walk that stops early leaves
// every row, note and flag as it was. The rows of entries the walk skipped as unreadable count as
// found and stay as they are.
//
// With descriptions, the notes the diskette's DESCRIPT.ION and FILE_ID.DIZ give go to the rows
// whose note is empty, as on an add; a note already there stays. With report, the update's
// changes are written there once it went through. With the lists prepareUpdate() gave for the
// disk, the folders and files its walk listed are taken as they are, not listed again.
UpdateOutcome applyUpdate(LoggingContext &context, qint64 diskId, bool getZip, bool descriptions = true,
                          UpdateReport *report = nullptr, const ConfirmListNames *confirmed = nullptr);

// The report as lines of text, the same in the window, on paper, in a saved file and on voldex-cli's
// output: a heading naming the disk, a line of counts for the files and one for the archive
// entries, then each list that is not empty under its caption, one path a line.
QStringList updateReportLines(const UpdateReport &report, const QString &diskName);
