#pragma once

#include "search/copylookups.h"
#include "search/duplicates.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class Catalog;
struct sqlite3;

namespace Duplicates {

// The disks' names, and as the copies are ordered by: letter case folded.
struct DiskNames
{
    QHash<qint64, QString> names;
    QHash<qint64, QString> folded;
};

// A group with the folded name it is ordered by.
using FoundGroup = std::pair<QString, DuplicateGroup>;

// Makes the groups of the rows of one key: the copies, where the catalog tells where they lie,
// split by their CRCs, and those on more than one disk kept.
class GroupMaker final
{
public:
    GroupMaker(const DiskNames &disks, const QHash<qint64, quint32> &crcs, CopyLookups &lookups);

    void add(const Key &key, const QList<Row> &rows, QList<FoundGroup> &found);

private:
    DuplicateCopy copyOf(const Row &row);

    const DiskNames &m_disks;
    const QHash<qint64, quint32> &m_crcs;
    FilePlaces m_places;
};

// What the pass over one range of names finds: the groups of its runs, and the rows of names
// beyond A to Z, which are gathered with the other ranges' before they are made groups.
struct RangeGroups
{
    QList<FoundGroup> found;
    QHash<Key, QList<Row>> folded;
};

// The groups of every range of names. The ranges are read at once, each on a kept thread and a
// side connection of the catalog's (kept between passes and searches) that waits for a writer as
// long as the catalog's does; the catalog's read, begun before, keeps any writer from changing the
// file meanwhile. Inside the caller's unit of work all is read on the catalog's connection, which alone sees what that
// work has written.
QList<RangeGroups> allRangeGroups(const Catalog &catalog, sqlite3 *engine, bool callersWork, const DiskNames &disks);

} // namespace Duplicates
