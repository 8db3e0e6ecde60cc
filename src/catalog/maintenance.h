#pragma once

#include <QString>

// Repair and compaction of a catalog file. The program's own connection to the file is closed
// first; each step opens what it needs and closes it again. Failures throw CatalogError with the
// engine's or the system's text, and leave the catalog file as it was before the step.
namespace Maintenance {

// Checks the catalog's integrity. A damaged catalog is rebuilt from every row that can still be
// read: the rows go into a new catalog at temporaryPath, which then takes the place of the file.
// An intact file is not touched; nor is a catalog on a server, which keeps its tables whole itself.
void repair(const QString &catalogPath, const QString &temporaryPath);

// Writes a compacted, self-contained copy of the catalog to temporaryPath; a file left there by an
// interrupted run is removed first.
void compact(const QString &catalogPath, const QString &temporaryPath);

// Puts a copy of the file at sourcePath in the place of the catalog file: the copy is written
// beside the catalog, flushed to disk and renamed over it, so at every moment one of the two files
// is whole under the catalog's name. Refused while another connection holds a lock on the catalog.
void replace(const QString &catalogPath, const QString &sourcePath);

// The maintenance of a catalog on a server, by the server: VACUUM ANALYZE of its database.
void vacuumServer(const QString &url);

// Deletes the file; an absent file is no error.
void removeFile(const QString &path);

} // namespace Maintenance
