#pragma once

#include "search/duplicates.h"

class Catalog;

// The duplicates by content: the files logged with their checksums and the archive entries whose
// archive records a CRC-32, grouped by size and CRC-32 whatever their names, the groups that lie
// on more than one disk. Files whose SHA-1s differ hold different data although size and CRC-32
// agree: each SHA-1 makes a group of its own, and an entry (which has no SHA-1) is in each. The
// largest groups first, then by name, size and CRC; copies by disk name, disk, folder and name.
// Throws CatalogError when the engine fails.
QList<DuplicateGroup> findContentDuplicates(const Catalog &catalog);
