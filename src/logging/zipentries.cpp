#include "logging/zipentries.h"

#include "catalog/archiveentries.h"
#include "catalog/catalogtransaction.h"
#include "catalog/files.h"

void deleteZipEntries(Catalog &catalog, qint64 fileId)
{
    CatalogTransaction transaction(catalog);
    deleteArchiveEntries(catalog, fileId);
    setZipInfo(catalog, fileId, false);
    transaction.commit();
}
