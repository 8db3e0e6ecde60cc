#pragma once

#include "listings/export.h"

#include <optional>

class Catalog;
class QIODevice;

// Writes Digital Forensics XML: each disk (or only the one given) a <volume> with its format,
// name, label and serial, and in it a <fileobject> for each file, in the schema's order:
// filename (the catalog path, "A:\GAMES\DOOM.EXE"), filesize, mtime (local time, ISO 8601), then a
// hashdigest for each checksum recorded (md5, sha1). What DFXML has no element for goes in
// Voldex's own namespace. Streamed a page of files at a time.
ExportOutcome exportDfxml(const Catalog &catalog, std::optional<qint64> diskId, QIODevice &out);
