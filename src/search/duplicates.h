#pragma once

#include "search/catalogsearch.h"

#include <QList>
#include <QString>
#include <QStringList>

class Catalog;

// One copy of a duplicated name: where it lies (the hit a search would give for it, so it is
// gone to as a search hit is), the disk's name and the folder: the file's own, or for an archive
// entry the archive's.
struct DuplicateCopy
{
    SearchHit hit;
    QString diskName;
    QString path;
};

// The files and archive entries of one name (letter case ignored for every letter) and one size
// that lie on more than one disk; copies ordered by disk name, disk, folder and name.
struct DuplicateGroup
{
    QString name; // as the first copy spells it
    qint64 size = 0;
    QList<DuplicateCopy> copies;
};

// Every group in the catalog, the largest first, then by name. Read in one pass over the name
// and size indexes of files and entries, so a catalog of a million rows is never sorted. Archives
// record no checksum of their entries, so name and size are the whole of the comparison. Throws
// CatalogError when the engine fails.
QList<DuplicateGroup> findDuplicates(const Catalog &catalog);

// The columns a listing of the groups shows, one line a copy: the group's number from 1, the
// copy's own name, the size in bytes, the disk's ID and name, the folder, and for an entry the
// archive's file name.
QStringList duplicateHeadings();
QStringList duplicateFields(qsizetype groupNumber, const DuplicateGroup &group, const DuplicateCopy &copy);
