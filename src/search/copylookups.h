#pragma once

#include "search/duplicaterows.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class Catalog;
struct sqlite3;

namespace Duplicates {

// What the groups' copies need of the catalog beyond the pass: the disks' names, where an
// archive lies, an entry's CRC.
class CopyLookups
{
public:
    virtual ~CopyLookups() = default;
    virtual QHash<qint64, QString> diskNames() = 0;
    // Empty for an archive whose row is gone.
    virtual FilePlace place(qint64 fileId) = 0;
    // Adds the CRCs of those of the entries, in ItemID order, that have one.
    virtual void addCrcs(const std::vector<qint64> &itemIds, QHash<qint64, quint32> &crcs) = 0;
};

// On the catalog file, straight on the engine. Throws CatalogError.
std::unique_ptr<CopyLookups> engineLookups(sqlite3 *engine);
// On a server: the disks' names through its driver, the rest as the candidates' statement read
// them. Throws CatalogError.
std::unique_ptr<CopyLookups> serverLookups(const Catalog &catalog, ServerCandidates &candidates);

// Where each archive lies, asked of the lookups once for all its entries.
class FilePlaces final
{
public:
    explicit FilePlaces(CopyLookups &lookups)
        : m_lookups(lookups)
    {}
    const FilePlace &of(qint64 fileId)
    {
        auto place = m_places.find(fileId);
        if (place == m_places.end()) {
            place = m_places.insert(fileId, m_lookups.place(fileId));
        }
        return *place;
    }

private:
    CopyLookups &m_lookups;
    QHash<qint64, FilePlace> m_places;
};

// Adds the CRCs of the entries among the rows, those that have one, read by their ItemIDs: only
// the copies' few, so the pass over the indexes needs no column outside them. They are read in
// ItemID order, each page of the table read once.
void addEntryCrcs(CopyLookups &lookups, const QList<const QList<Row> *> &groups, QHash<qint64, quint32> &crcs);

} // namespace Duplicates
