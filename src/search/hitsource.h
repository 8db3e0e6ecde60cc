#pragma once

#include "catalog/searchindex.h"
#include "search/searchhits.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The hits' own columns only, with the searched text last, of the rows the condition picks. Where a
// hit lies (its disk's name, or its archive's row) is looked up on the catalog file once per disk
// and archive, not joined to every row; a server's statements join it (serverhits), a lookup
// there being a round trip.
QString hitStatement(SearchHit::Kind kind, const SearchIndex::Part &part, const QString &condition);

// The part's row identity, as a condition names it.
QString identityOf(const SearchIndex::Part &part);

// The rows of the two hit statements, one of files and one of archive entries, with the columns
// hitStatement() names (the hit's identity, its name, and its disk's ID or its archive's FileID),
// and the lookups of where the hits lie, on one engine.
class HitSource
{
public:
    virtual ~HitSource() = default;
    // Moves the hits of that kind to their next row; false once there is none.
    virtual bool step(SearchHit::Kind kind) = 0;
    virtual qint64 integer(SearchHit::Kind kind, int column) const = 0;
    // Valid until the next step.
    virtual QStringView text(SearchHit::Kind kind, int column) = 0;
    // The disk's ID and name for a disk's ID (files), or the archive's disk ID and file name for
    // its FileID (entries); nothing when the row is gone.
    virtual std::optional<std::pair<qint64, QString>> place(SearchHit::Kind kind, qint64 key) = 0;
};

// Where the hits lie: a disk's ID and name by its ID, an archive's disk ID and file name by its
// FileID.
inline constexpr const char *diskPlace = "SELECT ID, DiskName FROM DISKS WHERE ID = ?";
inline constexpr const char *archivePlace = "SELECT ID, FileName FROM Files WHERE FileID = ?";
