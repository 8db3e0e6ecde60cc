#pragma once

#include <QString>

#include <optional>

struct LoggingContext;

struct AddedDisk
{
    qint64 ID = 0;
    // False when the walk stopped early on a failing medium; the disk and the files read up to
    // then are kept.
    bool complete = true;
};

// Adds a diskette under the name given: finds the drive that holds it, reads the drive's format
// and the free space, inserts the DISKS row and logs its files (and, with getZip, the entries of
// its archives), all in one transaction. Nothing when it stopped before writing anything, after
// showing why: no diskette, "Invalid Parameter", "Invalid parameter", or a failure of the engine
// (the catalog is then as it was).
std::optional<AddedDisk> addDiskToCatalog(LoggingContext &context, const QString &diskName, bool getZip);
