#pragma once

#include "platform/medium.h"

#include <QString>
#include <QtGlobal>

class Catalog;

// The statements of the DISKS table. Catalog's disks(), addDisk() and setDiskDescription() are
// defined here too. Failures throw CatalogError.

void setSpaceAvailable(Catalog &catalog, qint64 diskId, qint64 freeKB);
// Whether the disk was walked to every folder level (its AllLevels); false for a disk the catalog
// does not hold.
bool walksAllLevels(const Catalog &catalog, qint64 diskId);
void setVolumeIdentity(Catalog &catalog, qint64 diskId, const QString &label, const QString &serial);
// Records what the dump the disk was read from says of itself (empty for a medium that is none).
void setDumpQuality(Catalog &catalog, qint64 diskId, const DumpQuality &dump);

// Removes the disk and everything recorded for it, children first: the ZipInfo rows of its files,
// its Files rows, its DISKS row; all or nothing. ZipInfo rows that belong to no Files row (an
// update swept their archive) stay.
void deleteDisk(Catalog &catalog, qint64 diskId);

qint64 countDisks(const Catalog &catalog);

// Sets the disk's note when its row holds none; a note it holds stays.
void offerDiskDescription(Catalog &catalog, qint64 diskId, const QString &description);
