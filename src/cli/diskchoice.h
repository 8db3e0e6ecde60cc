#pragma once

#include "catalog/records.h"

#include <QString>

#include <optional>

class Catalog;

// The disk a command line names: by its ID, or else by its exact name.
struct DiskChoice
{
    std::optional<DiskRecord> disk;
    // Why none was chosen: no such disk, or a name that two or more disks share (their IDs listed).
    QString error;
};

// Throws CatalogError when the catalog cannot be read.
DiskChoice chooseDisk(const Catalog &catalog, const QString &idOrName);
