#pragma once

#include "search/catalogsearch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Catalog;

// One copy of a duplicated name: where it lies (the hit a search would give for it, so it is
// gone to as a search hit is), the disk's name and the folder: the file's own, or for an archive
// entry the archive's.
struct DuplicateCopy
{
    SearchHit hit;
    QString diskName;
    QString path;
    std::optional<quint32> crc; // an archive entry's, where its archive records one
};

// The files and archive entries of one name (letter case ignored for every letter), one size and,
// where it is known, one CRC that lie on more than one disk; copies ordered by disk name, disk,
// folder and name.
struct DuplicateGroup
{
    QString name; // as the first copy spells it
    qint64 size = 0;
    std::optional<quint32> crc; // the CRC of the group's entries that have one
    QList<DuplicateCopy> copies;
};

// Every group in the catalog, the largest first, then by name, size and CRC. Read in one pass over
// the name and size indexes of files and entries, so a catalog of a million rows is never sorted;
// on a catalog file the pass reads ranges of names at once, each in a thread of its own.
// Copies of one name and size are one group, as long as their CRCs do not tell them apart: two
// entries whose archives record different CRCs hold different data, so each CRC makes a group of
// its own, and a copy whose CRC is unknown (a file on the disk, an entry of a format that records
// none) may be either, so it is in each of those groups. Throws CatalogError when the engine fails.
QList<DuplicateGroup> findDuplicates(const Catalog &catalog);

// The columns a listing of the groups shows, one line a copy: the group's number from 1, the
// copy's own name, the size in bytes, the disk's ID and name, the folder, for an entry the
// archive's file name, and its CRC where known (8 hexadecimal digits).
QStringList duplicateHeadings();
QStringList duplicateFields(qsizetype groupNumber, const DuplicateGroup &group, const DuplicateCopy &copy);
// A CRC as the listings show it: "1A2B3C4D", empty when unknown.
QString crcText(const std::optional<quint32> &crc);
