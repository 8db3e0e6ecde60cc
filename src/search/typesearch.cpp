/*
 * Selects the files of one MIME type with their disks' names and turns each row into a file hit.
 */
#include "search/typesearch.h"

#include "catalog/catalog.h"
#include "catalog/statements.h"

QList<SearchHit> filesOfType(const Catalog &catalog, const QString &mime)
{
    CatalogStatements::RowStatement query(
        catalog, QStringLiteral("SELECT Files.FileID, Files.ID, Files.FilePath, Files.FileName, DISKS.DiskName "
                                "FROM Files JOIN DISKS ON DISKS.ID = Files.ID WHERE lower(Files.FileMime) = ? "
                                "ORDER BY DISKS.DiskName, Files.ID, Files.FilePath, Files.FileName"));
    // The column is compared in lower case, so the value must be too.
    query.bind(0, mime.toLower());
    query.select();
    QList<SearchHit> hits;
    while (query.next()) {
        // Path and name are joined into the hit's name; the item ID is 0, as the hit is a file.
        hits.append(
            {SearchHit::File, query.string(2) + query.string(3), query.string(4), query.number(1), query.number(0), 0});
    }
    return hits;
}
