#pragma once

#include <QString>

// Repair and compaction of a catalog file. The program's own connection to the file is closed
// first; each step opens what it needs and closes it again. Failures throw CatalogError with the
// engine's or the system's text, and leave the catalog file as it was before the step.
namespace Maintenance {

// Whether the engine finds the catalog whole: every page, every row and every index entry. The
// check runs in parts at once, each on a connection of its own.
bool isIntact(const QString &catalogPath);

// Rebuilds the catalog from every row that can still be read: the rows go into a new catalog at
// temporaryPath, which then takes the place of the file.
void rebuild(const QString &catalogPath, const QString &temporaryPath);

// Checks the catalog's integrity and rebuilds it when damaged. An intact file is not touched.
void repair(const QString &catalogPath, const QString &temporaryPath);

// Writes a compacted, self-contained copy of the catalog to temporaryPath; a file left there by an
// interrupted run is removed first.
void compact(const QString &catalogPath, const QString &temporaryPath);

// Puts the file at sourcePath in the place of the catalog file, so that at every moment one whole
// file is under the catalog's name: on the catalog's file system it is flushed to disk, given the
// catalog's permissions and renamed over it (sourcePath is then gone); elsewhere a copy is written
// beside the catalog, flushed and renamed over it. Refused while another connection holds a lock
// on the catalog.
void replace(const QString &catalogPath, const QString &sourcePath);

// The maintenance of a catalog on a server, by the server: VACUUM ANALYZE of its database.
void vacuumServer(const QString &url);

// Deletes the file; an absent file is no error.
void removeFile(const QString &path);

} // namespace Maintenance
