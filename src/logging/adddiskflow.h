#pragma once

#include <QString>

#include <optional>

struct LoggingContext;

struct AddedDisk
{
    qint64 ID = 0;
};

// Adds a diskette under the name given: finds the drive that holds it, reads the drive's format,
// the free space and what the medium says of itself (label, serial), inserts the DISKS row and
// logs its files (and, with getZip, the entries of its archives), all in one transaction; entries
// the walk could not read are skipped and named.
// With allLevels the walk goes down every folder level, and the disk records it (AllLevels), so
// that its updates walk as deep. With descriptions, the notes DESCRIPT.ION and FILE_ID.DIZ give
// are taken (DiskDescriptions).
// Nothing, with the catalog as it was, after showing why: no diskette (a root that does not
// list), "Invalid Parameter", "Invalid parameter", a diskette taken out during the walk, a
// failure of the engine, or the user's cancel through the context's progress.
std::optional<AddedDisk> addDiskToCatalog(LoggingContext &context, const QString &diskName, bool getZip,
                                          bool allLevels = false, bool descriptions = true);
