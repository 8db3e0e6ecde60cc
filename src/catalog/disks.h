#pragma once

#include <QString>

class Catalog;

// The rows of one whole disk as the update and delete commands change them. Every statement is
// limited to the disk's own rows. Failures throw CatalogError.

// FoundOnUpdate := False for every Files row of the disk: before its diskette is read again, no
// file counts as found.
void markFilesNotFound(Catalog &catalog, qint64 diskId);
// FoundOnUpdate := True, all else as it is, for the disk's rows in the folder filePath (exactly,
// "A:\GAMES\"), or with a fileName only for the rows of that name there: the rows of a part of
// the diskette the update could not read.
void markFilesKept(Catalog &catalog, qint64 diskId, const QString &filePath, const QString &fileName = QString());
// Removes the disk's Files rows still marked not found. Their ZipInfo rows stay, joined to no file.
void sweepFilesNotFound(Catalog &catalog, qint64 diskId);

void setSpaceAvailable(Catalog &catalog, qint64 diskId, qint64 freeKB);

// Removes the disk and everything recorded for it, children first: the ZipInfo rows of its files,
// its Files rows, its DISKS row; all or nothing. ZipInfo rows that belong to no Files row (an
// update swept their archive) stay.
void deleteDisk(Catalog &catalog, qint64 diskId);
