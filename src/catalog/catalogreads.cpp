/*
 * Runs fixed SELECT statements on the catalog's connection and copies their rows into plain
 * records, so callers never hold an open query.
 */
#include "catalog/catalogreads.h"

#include "catalog/catalog.h"
#include "catalog/statements.h"

#include <QVariant>

TableCounts countRows(const Catalog &catalog)
{
    // Three subqueries in one SELECT give exactly one row, so a single next() reaches all the
    // counts, even when the tables are empty.
    QSqlQuery query = CatalogStatements::prepare(
        catalog.database(), QStringLiteral("SELECT (SELECT count(*) FROM DISKS), (SELECT count(*) FROM "
                                           "Files), (SELECT count(*) FROM ZipInfo)"));
    CatalogStatements::execute(query);
    query.next();
    return {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong()};
}

// A file without logged entries gives an empty list.
QList<ZipEntryRecord> zipEntriesOf(const Catalog &catalog, qint64 fileId)
{
    QSqlQuery query = CatalogStatements::prepare(
        catalog.database(), QStringLiteral("SELECT ItemID, FileID, ItemFileName, ItemDate, ItemTime, "
                                           "ItemCompressed, ItemUncompressed, ItemMethod, ItemComments, "
                                           "FoundOnUpdate FROM ZipInfo WHERE FileID = ? ORDER BY ItemID"));
    query.addBindValue(fileId);
    CatalogStatements::execute(query);
    QList<ZipEntryRecord> entries;
    // Columns are read by position: a column added to or moved in the SELECT list shifts these
    // indexes, and ItemID at 0 through FoundOnUpdate at 9 must move with it.
    while (query.next()) {
        ZipEntryRecord entry;
        entry.ItemID = query.value(0).toLongLong();
        entry.FileID = query.value(1).toLongLong();
        entry.ItemFileName = query.value(2).toString();
        entry.ItemDate = query.value(3).toString();
        entry.ItemTime = query.value(4).toString();
        entry.ItemCompressed = query.value(5).toLongLong();
        entry.ItemUncompressed = query.value(6).toLongLong();
        entry.ItemMethod = query.value(7).toString();
        entry.ItemComments = query.value(8).toString();
        entry.FoundOnUpdate = query.value(9).toBool();
        entries.append(entry);
    }
    return entries;
}
