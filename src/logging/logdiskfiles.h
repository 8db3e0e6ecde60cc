#pragma once

#include <QtGlobal>

#include <memory>

class DiskWalk;
struct LoggingContext;

// A diskette the update's first step walked, kept for its second: the walk, which visits the same
// folders with the same files again without listing them.
struct WalkedDiskette
{
    WalkedDiskette();
    ~WalkedDiskette();

    qint64 diskId = 0;
    int drive = 1;
    std::unique_ptr<DiskWalk> walk;
};

struct LogOptions
{
    // The add-disk dialog's "Automatically log *.ZIP file information": read the archives among
    // the new files.
    bool getZip = false;
    // The update command is running: re-read the archives found again whose entries are logged.
    bool updateInProgress = false;
    // Walk every folder level, not only the root and its folders (the disk's AllLevels).
    bool allLevels = false;
    // The add-disk dialog's "Use descriptions from the disk": the notes DESCRIPT.ION and
    // FILE_ID.DIZ give (DiskDescriptions) go to the rows whose note is empty.
    bool descriptions = false;
    // The diskette as the update's first step walked it, walked again from what that kept.
    WalkedDiskette *walked = nullptr;
};

// The logging engine: walks the diskette in the drive (A:, unless A: does not answer) and writes
// one Files row of disk diskId for every file, or marks the row of a file found again with its
// new time stamp and size. A file is found again by its folder and name, compared exactly; failing
// that, in a row whose folder and name differ only in letter case (NameMatch's rule: the diskette
// lists its names in another case now), which then takes the case listed now and keeps its FileID
// and note. As an update, the rows of the disk it does not find again are marked not found
// (FoundOnUpdate := False), for the update to sweep. Archives are handed to the ZIP logger by the
// options' rules.
//
// An entry that cannot be read (a folder without permission, a symbolic link that loops, a
// damaged folder of an image; walking every level, a folder that leads back to one holding it)
// is skipped; its rows, and those of the folders inside a skipped folder, when the catalog holds
// any, stay marked found, so an update keeps them with their notes. After the walk one message names every
// skipped entry and why.
//
// Returns true when the walk went through. False when there was nothing to read (the root does
// not list: "No diskette in drives!" with the reason; during an update, where the diskette was
// read before, the message of a diskette taken out) or the diskette was taken out during the
// walk (the folder being read is named): nothing of the walk is then written. Throws
// CatalogError, with nothing of the walk written, when the engine fails, and LoggingCancelled, so,
// when the user cancels through the context's progress, which counts the walk from the start.
bool LogDiskFiles(LoggingContext &context, qint64 diskId, LogOptions options);
