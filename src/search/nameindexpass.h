#pragma once

#include "search/duplicaterows.h"

#include <QList>

#include <optional>
#include <string>

struct sqlite3;

// The pass over the name and size indexes of files and entries on a catalog file, straight on the
// engine: a million rows pass through it, and only the few that have a twin become strings.
namespace Duplicates {

// The names from one name (the engine's NOCASE order) to before another; without one, that end is
// open. All names equal but for the case of A to Z fall in one range.
struct NameRange
{
    std::optional<std::string> from;
    std::optional<std::string> to;
};

// The rows of both indexes whose names lie in the range, merged in their order into runs of one
// key. Throws CatalogError.
Candidates indexCandidates(sqlite3 *engine, const NameRange &range);

// Ranges of the names of both indexes that hold about as many rows each: their bounds are taken
// from names read at rows spread evenly over each table's row numbers, as many of a table as its
// share of them. Names equal but for the case of A to Z are one bound.
QList<NameRange> nameRanges(sqlite3 *engine, int count);

} // namespace Duplicates
