#pragma once

#include "catalog/datsets.h"
#include "checksums/checksums.h"

#include <QList>
#include <QString>

class Catalog;

// A set's roms held against the catalog's files, and the image files disks were added from, by
// content: a file matches a rom of its size
// (any size, for a rom whose DAT gives none) by the strongest sum both hold, SHA-1 before MD5
// before CRC-32; names play no part, so a renamed file still matches.
struct DatAudit
{
    // The roms matched by a file, of a good dump and of a bad one (status "baddump").
    qint64 have = 0;
    qint64 badDumps = 0;
    // The roms no file matches, in the DAT's order. A rom without any sum ("nodump") can match
    // nothing and is counted nowhere.
    QList<DatRom> missing;
};

DatAudit auditDatSet(const Catalog &catalog, qint64 setId);

// Whether the file's sums match the rom's by the strongest sum the rom holds (a file's row holds
// all three or none). Sizes are compared by the caller.
bool sumsMatch(const DatRom &rom, const FileSums &file);
