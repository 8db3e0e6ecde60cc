#pragma once

#include <QtGlobal>

struct LoggingContext;

struct LogOptions
{
    // The add-disk dialog's "Automatically log *.ZIP file information": read the archives among
    // the new files.
    bool getZip = false;
    // The update command is running: re-read the archives found again whose entries are logged.
    bool updateInProgress = false;
};

// The logging engine: walks the diskette in the drive (A:, unless A: does not answer) and writes
// one Files row of disk diskId for every file, or marks the row of a file found again with its
// new time stamp and size. A file is found again by its folder and name, compared exactly; failing
// that, in a row whose folder and name differ only in letter case (NameMatch's rule: the diskette
// lists its names in another case now), which then takes the case listed now and keeps its FileID
// and note. Archives are handed to the ZIP logger by the options' rules.
//
// Returns true when the walk went through; false when the medium failed (taken out, a folder
// unreadable): the system's text has then been shown and the rows written so far are kept, or
// undone with the caller's transaction. Throws CatalogError, with nothing of the walk written,
// when the engine fails.
bool LogDiskFiles(LoggingContext &context, qint64 diskId, LogOptions options);
