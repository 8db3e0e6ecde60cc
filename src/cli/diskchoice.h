#pragma once

#include "catalog/records.h"

#include <QString>

#include <optional>

class Catalog;

// The disk a command line names: by its ID, or by its exact name.
struct DiskChoice
{
    std::optional<DiskRecord> disk;
    // Why none was chosen: no such disk, a name that two or more disks share (their IDs listed),
    // or an ID that is another disk's name (both disks named).
    QString error;
    // The text names two disks, one by its ID and the other by its name.
    bool clash = false;
};

// An ID is written as the listings show it: ASCII digits, no sign, no blanks and no leading zero
// ("1", not " 1", "+1" or "01"), so "01" is only ever a name. A text that is an ID and also the
// exact name of another disk is refused as a clash; one that is an ID no disk has is looked for
// as a name. Throws CatalogError when the catalog cannot be read.
DiskChoice chooseDisk(const Catalog &catalog, const QString &idOrName);
