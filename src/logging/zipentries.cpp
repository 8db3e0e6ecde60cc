/*
 * Decides from a file's name and ZipInfo flag what the details command does with it, and deletes
 * an archive's recorded entries.
 */
#include "logging/zipentries.h"

#include "archives/archivenames.h"
#include "catalog/archiveentries.h"
#include "catalog/catalogtransaction.h"
#include "catalog/files.h"
#include "catalog/records.h"

ZipDetailsStep zipDetailsStep(const FileRecord &file)
{
    if (!isArchiveName(file.FileName)) {
        return ZipDetailsStep::NotAnArchive;
    }
    return file.ZipInfo ? ZipDetailsStep::ShowEntries : ZipDetailsStep::OfferLogging;
}

void deleteZipEntries(Catalog &catalog, qint64 fileId)
{
    CatalogTransaction transaction(catalog);
    deleteArchiveEntries(catalog, fileId);
    setZipInfo(catalog, fileId, false);
    // A throw from either write skips this, so neither change stays.
    transaction.commit();
}
