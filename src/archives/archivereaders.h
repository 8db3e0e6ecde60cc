#pragma once

#include "archives/archivenames.h"
#include "archives/centraldirectory.h"

class QIODevice;

// The directory of an archive of the format, by that format's reader; each confirms the format
// by its signature first (NotAZipFile when it is not there).
ArchiveListing readArchiveListing(QIODevice &archive, ArchiveFormat format);

// The reader of ARJ's headers: the main header, then one header per entry, each with its CRC.
ArchiveListing readArjDirectory(QIODevice &archive);
// The reader of ARC's (and PAK's) headers, one before each entry's data.
ArchiveListing readArcDirectory(QIODevice &archive);
// LZH, CAB, 7z, RAR and TAR (compressed or not) through libarchive, every entry's header read
// and its data passed over.
ArchiveListing readLibarchiveDirectory(QIODevice &archive, ArchiveFormat format);
