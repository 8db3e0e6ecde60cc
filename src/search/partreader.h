#pragma once

#include "catalog/enginehandle.h"
#include "search/filehits.h"

#include <QHash>

#include <memory>
#include <vector>

// One part of the rows of one kind, read by a worker or on the catalog's connection: its hits in
// the order of their rows, and where each disk or archive they name lies.
struct PartHits
{
    struct Row
    {
        qint64 identity;
        qint64 key;
        quint32 nameAt;
        quint32 nameLength;
    };
    using Places = QHash<qint64, std::optional<std::pair<qint64, QString>>>;

    SearchHit::Kind kind;
    // The range of identities read, or the rows the index found, in their order.
    qint64 from;
    qint64 to;
    std::vector<qint64> candidates;
    std::vector<Row> rows;
    QString names;
    Places places;
    QString failure; // the engine's text, when it failed
    bool done = false;
    // The rows are known already (read from a name index), only where they lie is looked up.
    bool listed = false;
};

// What the workers' statements are made of.
struct HitQuery
{
    const SearchIndex::Part *files;
    const SearchIndex::Part *entries;
    QString pattern;
    RowsBy rowsBy;
};

// Adds the row the source is at to the part's rows.
void appendRow(FileHitSource &source, PartHits &part);

// On the catalog file, the rows read in parts: each kind's rows (those the index found, or ranges of
// identities) split into parts, read side by side by a few workers on side connections of the
// catalog's (a connection serves one thread), each part's hits handed over in the order of the
// parts, so that they come as one statement's would. The workers keep at most a few parts ahead of
// the reading, so that a search of every row does not hold its hits twice. With no workers, the
// parts are read on own, the catalog's connection, as they are reached.
std::unique_ptr<HitSource> readInParts(SideConnections &connections, SideConnection::Place place, HitQuery query,
                                       std::vector<PartHits> parts, int workers, sqlite3 *own);
