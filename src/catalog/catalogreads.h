#pragma once

#include "catalog/records.h"

#include <QList>

class Catalog;

// Reads of the catalog for the listings and the statistics. Failures throw CatalogError.

// How many rows each table holds. The ZipInfo count takes every entry, also those whose archive
// row an update has swept away.
struct TableCounts
{
    qint64 disks = 0;
    qint64 files = 0;
    qint64 zipEntries = 0;
};

TableCounts countRows(const Catalog &catalog);

// The entries of one archive in the order they were logged.
QList<ZipEntryRecord> zipEntriesOf(const Catalog &catalog, qint64 fileId);
